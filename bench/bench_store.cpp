// Cost of single store operations on a store as full as the program makes it.
// Run by hand from a Release build: bench_store [runs]; TMPDIR picks the disk.
#include "core/store/RateStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// Thirteen source names in store order. The last, "Altın", is the only one whose rows are gold
// kinds, and the first two get their own stamp section names in stampSection.
const QStringList Sources = {
    QStringLiteral("Merkez Bankası"), QStringLiteral("Serbest Piyasa"), QStringLiteral("ŞekerBank"),
    QStringLiteral("AkBank"), QStringLiteral("İşBank"), QStringLiteral("Garanti"), QStringLiteral("YapıKredi"),
    QStringLiteral("Ziraat"), QStringLiteral("Teb"), QStringLiteral("HalkBank"), QStringLiteral("VakıfBank"),
    QStringLiteral("FinansBank"), QStringLiteral("Altın")};
// Eleven currency keys: the rows of every source but the last, and the eleven reads of the
// calculator measurements.
const QStringList Currencies = {
    QStringLiteral("EURO"), QStringLiteral("USD"), QStringLiteral("AUD"), QStringLiteral("SAR"),
    QStringLiteral("GBP"), QStringLiteral("JPY"), QStringLiteral("CHF"), QStringLiteral("CAD"),
    QStringLiteral("NOK"), QStringLiteral("DKK"), QStringLiteral("SEK")};
// Eleven gold kind keys, the rows of the last source only, so every source has 11 buy and 11 sell
// keys.
const QStringList GoldKinds = {
    QStringLiteral("Ata Cumhuriyet"), QStringLiteral("Çeyrek Altın"), QStringLiteral("Gremse Altın"),
    QStringLiteral("Gram Altın (Has)"), QStringLiteral("Hamit Altın"), QStringLiteral("Reşat Altın"),
    QStringLiteral("Tam Altın"), QStringLiteral("Yarım Altın"), QStringLiteral("14 Ayar Altın"),
    QStringLiteral("18 Ayar Altın"), QStringLiteral("22 Ayar Bilezik")};

// The first source's stamp section is "Son Güncelleme", the second's "SerbestPiyasa Son
// Güncelleme", and any other is its name plus " Son Güncelleme", e.g. "AkBank Son Güncelleme".
QString stampSection(const QString &source)
{
    if (source == Sources.first())
        return QStringLiteral("Son Güncelleme");
    if (source == Sources.at(1))
        return QStringLiteral("SerbestPiyasa Son Güncelleme");
    return source + QStringLiteral(" Son Güncelleme");
}

// Times operation runs times, passing the run index, and returns the median in microseconds. runs
// must be at least 1; every caller keeps that with std::max.
double medianMicroseconds(int runs, const std::function<void(int)> &operation)
{
    std::vector<double> samples;
    samples.reserve(std::size_t(runs));
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        operation(i);
        samples.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    // nth_element puts the runs/2-th smallest sample in place without a full sort; for an even
    // count that is the upper middle, e.g. runs 4 gives the third smallest.
    std::nth_element(samples.begin(), samples.begin() + runs / 2, samples.end());
    return samples[std::size_t(runs / 2)];
}

} // namespace

int main(int argc, char **argv)
{
    // Runs per measurement, default 2000; a non-number gives atoi's 0 and so 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    RateStore store(dir.filePath(QStringLiteral("Kurlar.INI ")));

    // Fills the store as the program does: 13 sources × 11 keys × buy and sell = 286 values, plus
    // a date and a time in each source's stamp section.
    for (const QString &source : Sources) {
        const QStringList &keys = source == Sources.last() ? GoldKinds : Currencies;
        for (const QString &key : keys) {
            store.WriteString(source + QStringLiteral(" Alış"), key, QStringLiteral("12.3456"));
            store.WriteString(source + QStringLiteral(" Satış"), key, QStringLiteral("12.4567"));
        }
        const QString stamp = stampSection(source);
        store.WriteDate(stamp, QStringLiteral("Tarih"), QDate(2024, 2, 3));
        store.WriteTime(stamp, QStringLiteral("Saat"), QTime(13, 4, 5));
    }

    // Every measured read adds into sink, and its total decides the exit status, so no read's
    // result goes unused.
    double sink = 0;
    const double readFirst = medianMicroseconds(runs, [&](int) {
        sink += store.ReadFloat(u"Merkez Bankası Alış", u"EURO", 0);
    });
    // The same single read as readFirst but of the last section and key written, to set position
    // in the file against cost.
    const double readLast = medianMicroseconds(runs, [&](int) {
        sink += store.ReadFloat(u"Altın Satış", u"22 Ayar Bilezik", 0);
    });
    // Each run takes a fresh snapshot, so this measures Snapshot() itself plus one read against
    // it.
    const double snapshot = medianMicroseconds(runs, [&](int) {
        sink += store.Snapshot().ReadFloat(u"AkBank Alış", u"USD", 0);
    });
    // What a calculator does: its eleven buy rates.
    const double calcReads = medianMicroseconds(runs, [&](int) {
        for (const QString &key : Currencies)
            sink += store.ReadFloat(u"AkBank Alış", key, 0);
    });
    // The same eleven reads through one snapshot per run, set beside eleven direct ReadFloat
    // calls.
    const double calcSnapshot = medianMicroseconds(runs, [&](int) {
        const RateStoreSnapshot snap = store.Snapshot();
        for (const QString &key : Currencies)
            sink += snap.ReadFloat(u"AkBank Alış", key, 0);
    });
    // What the start-up restore does: every value and stamp of the file.
    const double restore = medianMicroseconds(std::max(1, runs / 10), [&](int) {
        const RateStoreSnapshot snap = store.Snapshot();
        for (const QString &source : Sources) {
            const QStringList &keys = source == Sources.last() ? GoldKinds : Currencies;
            for (const QString &key : keys) {
                sink += snap.ReadFloat(source + QStringLiteral(" Alış"), key, 0);
                sink += snap.ReadFloat(source + QStringLiteral(" Satış"), key, 0);
            }
            const QString stamp = stampSection(source);
            sink += snap.ReadString(stamp, QStringLiteral("Saat")).size();
            sink += snap.ReadString(stamp, QStringLiteral("Tarih")).size();
        }
    });
    // i % 2 alternates the value between "10" and "11", so each write differs from the value
    // stored by the one before.
    const double write = medianMicroseconds(runs, [&](int i) {
        store.WriteString(u"AkBank Alış", u"USD", QString::number(10 + i % 2));
    });

    // The size is taken after all the writes above, the last WriteString included.
    std::printf("store file: %lld bytes, %d runs each\n", static_cast<long long>(QFileInfo(store.filePath()).size()), runs);
    std::printf("ReadFloat, first section:        %9.1f us (median)\n", readFirst);
    std::printf("ReadFloat, last section:         %9.1f us (median)\n", readLast);
    std::printf("Snapshot() + one ReadFloat:      %9.1f us (median)\n", snapshot);
    std::printf("11 x ReadFloat (a calculator):   %9.1f us (median)\n", calcReads);
    std::printf("Snapshot() + 11 x ReadFloat:     %9.1f us (median)\n", calcSnapshot);
    std::printf("Snapshot() + 312 reads (restore):%9.1f us (median)\n", restore);
    std::printf("WriteString (lock, replace):     %9.1f us (median)\n", write);

    // Scaling in the file's size: stores of 2k to 16k sections (and one of about
    // 10 MB) with the program's own sections at the end, read as the start-up
    // does and written once. Linear reading keeps each ratio near the size ratio.
    std::printf("\nsections      bytes   read ms  ratio   write ms  ratio   (size ratio)\n");
    double readFloor = 0;
    double writeFloor = 0;
    // Few runs per size, since the big stores are slow to read: 2000 / 400 = 5 by default, never
    // under 3.
    const int scaleRuns = std::max(3, runs / 400);
    // The reserve below counts about 230 bytes a section, so 47000 sections come to roughly 10 MB.
    for (const int sections : {2000, 4000, 8000, 16000, 47000}) {
        QByteArray text;
        text.reserve(qsizetype(sections) * 230);
        // Each filler section has a header and eleven keys, all with CRLF line ends.
        for (int i = 0; i < sections; ++i) {
            text += "[Eski Bölüm " + QByteArray::number(i) + "]\r\n";
            for (int k = 0; k < 11; ++k)
                text += "Anahtar" + QByteArray::number(k) + "=12.3456\r\n";
        }
        QFile original(store.filePath());
        if (!original.open(QIODevice::ReadOnly))
            return 1;
        // The real store's text goes after the filler, so the program's own sections sit at the
        // end of the big file.
        text += original.readAll();
        const QString path = dir.filePath(QStringLiteral("Buyuk%1.INI").arg(sections));
        {
            QFile big(path);
            if (!big.open(QIODevice::WriteOnly) || big.write(text) != text.size())
                return 1;
        }
        RateStore bigStore(path);
        // Reads the 286 rate values as the restore does, without the stamps; the division by 1000
        // turns microseconds into milliseconds.
        const double read = medianMicroseconds(scaleRuns, [&](int) {
            const RateStoreSnapshot snap = bigStore.Snapshot();
            for (const QString &source : Sources) {
                const QStringList &keys = source == Sources.last() ? GoldKinds : Currencies;
                for (const QString &key : keys) {
                    sink += snap.ReadFloat(source + QStringLiteral(" Alış"), key, 0);
                    sink += snap.ReadFloat(source + QStringLiteral(" Satış"), key, 0);
                }
            }
        }) / 1000.0;
        const double written = medianMicroseconds(scaleRuns, [&](int i) {
            bigStore.WriteString(u"AkBank Alış", u"USD", QString::number(10 + i % 2));
        }) / 1000.0;
        // readFloor is 0 only until the first row sets it, so both ratio columns are relative to
        // 2000 sections.
        if (readFloor == 0) {
            readFloor = read;
            writeFloor = written;
        }
        // The size ratio is the section count over 2000, e.g. 47000 gives 23.50; the read and
        // write ratios are read against it.
        std::printf("%8d %10lld %9.2f %6.2f %10.2f %6.2f   (%.2f)\n", sections, static_cast<long long>(text.size()), read,
                    read / readFloor, written, written / writeFloor, double(sections) / 2000.0);
    }
    // Exit 2 when the summed values came to zero, e.g. when every read fell back to its default 0.
    return sink == 0 ? 2 : 0;
}
