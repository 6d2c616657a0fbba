// The store reading a file that any program could have written: no crash, and a
// whole-file snapshot answers every read as the single reads do.
#include "FuzzCommon.h"

#include "core/store/RateStore.h"

#include <cmath>

namespace {

// Asks the same question of the per-key read and of the snapshot, with a default that marks an
// absent key, so a key found by one and missed by the other shows up.
void Compare(const RateStore &store, const RateStoreSnapshot &snapshot, const QString &section, const QString &key)
{
    const QString missing = QStringLiteral("\u0001missing");
    const QString single = store.ReadString(section, key, missing);
    const QString whole = snapshot.ReadString(section, key, missing);
    if (single != whole)
        Fuzz::Fail("ReadString and Snapshot differ", section + u'/' + key + QStringLiteral(": ") + single + QStringLiteral(" | ") + whole);
    const double a = store.ReadFloat(section, key, -7.25);
    const double b = snapshot.ReadFloat(section, key, -7.25);
    // Beyond matching, a ReadFloat result must be finite even when the stored text is garbled.
    if (!std::isfinite(a) || a != b)
        Fuzz::Fail("ReadFloat and Snapshot differ", section + u'/' + key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::Bytes(data, size);
    static const QString path = Fuzz::ScratchFolder() + QStringLiteral("/Kurlar.INI");
    Fuzz::PutFile(path, bytes);
    const RateStore store(path + u' ');
    const RateStoreSnapshot snapshot = store.Snapshot();
    // Queries come from the file's own lines, then two names with Turkish letters are asked
    // whether or not the file holds them.
    for (const auto &[section, key] : Fuzz::NamesIn(bytes))
        Compare(store, snapshot, section, key);
    Compare(store, snapshot, QStringLiteral("AkBank Alış"), QStringLiteral("EURO"));
    Compare(store, snapshot, QStringLiteral("Altın Alış"), QStringLiteral("Gram Altın (Has)"));
    return 0;
}
