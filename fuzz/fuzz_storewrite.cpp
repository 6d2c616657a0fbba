// A write into a file of any content: the written value reads back as the INI
// format keeps it, and every other key reads as before.
#include "FuzzCommon.h"

#include "core/store/RateStore.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Equal only with equal length and equal characters, folding case just for ASCII: "EURO" matches
// "euro", but a Turkish letter must match exactly.
bool SameName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QChar x = a[i].unicode() < 0x80 ? a[i].toLower() : a[i];
        const QChar y = b[i].unicode() < 0x80 ? b[i].toLower() : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// The program's names never hold what the format reserves; the harness drops it too.
QString CleanName(QString name, const QString &reserved, const QString &fallback)
{
    // Drops the reserved character (']' for a section, '=' for a key) as well as line breaks and
    // NUL, none of which a name on one INI line can carry.
    name.removeIf([&](QChar c) { return reserved.contains(c) || c == u'\r' || c == u'\n' || c == QChar(0); });
    // A leading ';' or '[' would make the line read as a comment or a section header.
    while (name.startsWith(u' ') || name.startsWith(u';') || name.startsWith(u'['))
        name.remove(0, 1);
    while (name.endsWith(u' '))
        name.chop(1);
    // A name emptied by the cleaning falls back to "S" or "K".
    return name.isEmpty() ? fallback : name;
}

// What an INI value reads back as: line breaks stored as blanks, blanks around it
// dropped, one pair of enclosing quotes removed.
QString KeptValue(QString value)
{
    // For example "  'x'\r\n" becomes "  'x'  ", then "'x'", and finally x.
    for (QChar &c : value)
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            c = u' ';
    while (value.startsWith(u' '))
        value.remove(0, 1);
    while (value.endsWith(u' '))
        value.chop(1);
    // Quotes are removed only when both ends carry the same quote character, so 'x" stays as it
    // is.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString section = CleanName(FromWin1254(QByteArray::fromStdString(input.ConsumeRandomLengthString(40))),
                                      QStringLiteral("]"), QStringLiteral("S"));
    const QString key = CleanName(FromWin1254(QByteArray::fromStdString(input.ConsumeRandomLengthString(40))),
                                  QStringLiteral("="), QStringLiteral("K"));
    const QString value = FromWin1254(QByteArray::fromStdString(input.ConsumeRandomLengthString(80)));
    const QByteArray old = QByteArray::fromStdString(input.ConsumeRemainingBytesAsString());

    static const QString path = Fuzz::ScratchFolder() + QStringLiteral("/Kurlar.INI");
    Fuzz::PutFile(path, old);
    RateStore store(path + u' ');
    const QString missing = QStringLiteral("\u0001missing");
    std::vector<std::pair<QString, QString>> others;
    QList<QString> before;
    // Every other name's value is recorded before the write; the name being written is skipped by
    // the same case rule the store is expected to match with.
    for (const auto &[s, k] : Fuzz::NamesIn(old)) {
        if (SameName(s, section) && SameName(k, key))
            continue;
        others.emplace_back(s, k);
        before.append(store.ReadString(s, k, missing));
    }

    // Whatever the old file held, the write must be accepted; a refusal counts as a failed
    // property.
    try {
        store.WriteString(section, key, value);
    } catch (const StoreWriteError &e) {
        Fuzz::Fail("write refused", QString::fromStdString(e.what()));
    }

    const QString read = store.ReadString(section, key, missing);
    // The value reads back in its INI form, not byte for byte.
    if (read != KeptValue(value))
        Fuzz::Fail("written value does not read back", section + u'/' + key + QStringLiteral(": [") + read + QStringLiteral("] for [") + value + u']');
    // Each recorded key must read exactly as it did before the write.
    for (std::size_t i = 0; i < others.size(); ++i) {
        const auto &[s, k] = others[i];
        const QString now = store.ReadString(s, k, missing);
        if (now != before[qsizetype(i)])
            Fuzz::Fail("another key changed", s + u'/' + k + QStringLiteral(": [") + before[qsizetype(i)] + QStringLiteral("] -> [") + now + u']');
    }
    return 0;
}
