#pragma once

#include <QString>

// Files the program writes, with the reasons of failures in the user's words.
//
// Files holding personal data that one user writes for themselves (exchange files, reports,
// printouts, check logs) are readable by their owner and group only, whatever the umask: the
// operators of one office share a group, nobody else reads them. A result that must never be seen
// half written is written under a unique temporary name beside it and renamed when complete, so that
// two runs writing the same result never write into one file, and a failure or a cancel leaves the
// previous file as it was.

// Who may read a file the program creates.
enum class FileAccess {
    Private, // owner and group only (0640)
    Ordinary // as the umask gives
};

// Gives an existing file the permissions of private files (0640). False when the file system does
// not keep permissions (or the file is gone); the file is written all the same.
bool MakeFilePrivate(const QString& path);

// The reason of a failed file operation in Russian, from the system's error number: "на диске нет
// свободного места" and so on.
QString FileErrorText(int errorNumber);

// A file written from the start: created, or emptied when it exists. Raises Error naming the file
// and the reason when it cannot be created or written.
class OutputFile
{
public:
    explicit OutputFile(const QString& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& path() const { return m_path; }
    bool isOpen() const { return m_fd >= 0; }
    // Writes every byte.
    void write(const char* data, qsizetype size);
    // Puts what was written on the disk and closes the file.
    void close();

private:
    QString m_path;
    int m_fd = -1;
};

// A result file written under a unique temporary name beside it ("NAME.XXXXXX.part"), created
// empty with the given access; the writer writes the temporary file by its name, and commit() puts
// it in place of the result in one step. A result that is not committed leaves no temporary file.
// The result's folder is created when missing. Raises Error naming the file and the reason (a name
// too long for the temporary ending, or a name of the open database or of its companions, among
// them).
class ResultFile
{
public:
    explicit ResultFile(const QString& target, FileAccess access = FileAccess::Private);
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    const QString& target() const { return m_target; }
    const QString& temporaryPath() const { return m_temporary; }
    // Renames the complete temporary file to the result, replacing an existing one. On failure the
    // temporary file is removed and Error raised.
    void commit();

    // The temporary ending: a dot, six letters or digits and ".part".
    static constexpr int TemporaryEndingLength = 12;

private:
    QString m_target;
    QString m_temporary;
    FileAccess m_access;
    bool m_committed = false;
};
