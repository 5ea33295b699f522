#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

// An .xlsx package: the zip entries in their order, read whole (templates are small), and the parts
// the report engine works on, found through the package's relationships as spreadsheet programs
// write them (any part names, relative or absolute targets).
class XlsxPackage
{
public:
    // Reads the file; raises Error when it is no readable .xlsx package.
    void load(const QString& path);
    // Writes every entry to the file (replacing it); raises Error naming the file as `shownPath`
    // (the path itself when empty) on failure.
    void save(const QString& path, const QString& shownPath = {}) const;

    bool contains(const QString& name) const { return m_index.count(name) > 0; }
    const QByteArray& part(const QString& name) const;
    void setPart(const QString& name, QByteArray content);
    // Gives the part the content of a file, read when the package is saved, so that a large part is
    // never held in memory; the package keeps the file until then. part() reads such a part whole.
    void setPartFile(const QString& name, std::shared_ptr<QFile> file);
    void removePart(const QString& name);
    QStringList partNames() const;

    // The workbook part, the first sheet in the workbook's order and the shared strings (empty when
    // the package has none).
    QString workbookPart() const { return m_workbook; }
    QString firstSheetPart() const { return m_sheets.empty() ? QString() : m_sheets.front().second; }
    // The sheets in the workbook's order: name and part.
    const std::vector<std::pair<QString, QString>>& sheets() const { return m_sheets; }
    QString sharedStringsPart() const { return m_sharedStrings; }

    // Removes the calculation chain: it lists formula cells by address, and a chain that names cells
    // the engine moved makes spreadsheet programs repair the file.
    void dropCalcChain();

private:
    void findParts();
    std::map<QString, QString> relationships(const QString& ofPart, const QString& typeSuffix) const;

    std::vector<std::pair<QString, QByteArray>> m_entries;
    std::map<QString, size_t> m_index;
    std::map<QString, std::shared_ptr<QFile>> m_files; // the parts whose content is a file's
    mutable QByteArray m_fileContent;                  // the last file part part() read
    QString m_workbook;
    std::vector<std::pair<QString, QString>> m_sheets;
    QString m_sharedStrings;
};

// Makes the sheet with the name (ignoring case) the one the book opens on; nothing changes when
// there is no such sheet. Raises Error when the file is no readable package.
void ActivateSheet(const QString& path, const QString& sheetName);

// The part a relationship target names, from the folder of the part that holds the relationship.
QString ResolvePartName(const QString& fromPart, const QString& target);
