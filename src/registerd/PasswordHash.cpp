/*
 * Wraps libsodium's Argon2id password hashing. InitPasswordHashing must run first: it starts
 * libsodium and computes the decoy hash once. VerifyPassword then holds one of two process-wide
 * slots around each check.
 */
#include "registerd/PasswordHash.h"

#include <sodium.h>

#include <condition_variable>
#include <mutex>

namespace {

// OWASP's Argon2id setting: 19 MiB, two passes.
constexpr unsigned long long HashPasses = 2;
constexpr size_t HashMemory = 19u * 1024u * 1024u;
constexpr int ChecksAtOnce = 2;

// The checks running at once are bounded: each holds its memory for the length of the check.
class CheckSlots
{
public:
    void acquire()
    {
        std::unique_lock lock(m_mutex);
        // Blocks while two checks are running; release wakes one waiter.
        m_free.wait(lock, [this] { return m_running < ChecksAtOnce; });
        ++m_running;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_free.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    int m_running = 0;
};

CheckSlots& slots()
{
    static CheckSlots instance;
    return instance;
}

const QByteArray& decoyHash()
{
    // Computed once, on first use; a stored hash that cannot be used is swapped for this one, so
    // the check still does the full Argon2id work.
    static const QByteArray hash = HashPassword(QByteArrayLiteral("decoy")).toLatin1();
    return hash;
}

} // namespace

bool InitPasswordHashing()
{
    if (sodium_init() < 0)
        return false;
    decoyHash();
    return true;
}

QString HashPassword(const QByteArray& password)
{
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.constData(), size_t(password.size()), HashPasses, HashMemory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& hash, const QByteArray& password)
{
    QByteArray stored = hash.toLatin1();
    // Only a string that starts with the argon2id prefix and is shorter than the library's string
    // size is checked as stored.
    const bool usable = stored.startsWith("$argon2id$") && stored.size() < crypto_pwhash_STRBYTES;
    if (!usable)
        stored = decoyHash();
    slots().acquire();
    const bool matches =
        crypto_pwhash_str_verify(stored.constData(), password.constData(), size_t(password.size())) == 0;
    slots().release();
    // The result of a check against the decoy is discarded: an unusable hash always yields false.
    return usable && matches;
}
