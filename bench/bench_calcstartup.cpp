// Start-up cost of the main window with a full rate store: the window built with
// its restore and twelve opening calculations, beside an empty QMainWindow; and
// the cost of one calculation. Run by hand, in a Release build:
//   QT_QPA_PLATFORM=offscreen ./bench_calcstartup [runs]
#include "gui/window/FormMain.h"
#include "gui/window/MenuActions.h"
#include "gui/window/Restore.h"
#include "gui/calc/CalcBinding.h"
#include "core/store/RateStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Index t matches Stamps[t]. Index 12 is the gold source, which gets GoldKeys in writeFullStore.
const char16_t *const Sources[13] = {u"Merkez Bankası", u"Serbest Piyasa", u"ŞekerBank", u"AkBank", u"İşBank",
                                     u"Garanti", u"YapıKredi", u"Ziraat", u"Teb", u"HalkBank", u"VakıfBank",
                                     u"FinansBank", u"Altın"};
const char16_t *const Stamps[13] = {u"Son Güncelleme", u"SerbestPiyasa Son Güncelleme", u"ŞekerBank Son Güncelleme",
                                    u"AkBank Son Güncelleme", u"İşBank Son Güncelleme", u"Garanti Son Güncelleme",
                                    u"YapıKredi Son Güncelleme", u"Ziraat Son Güncelleme", u"Teb Son Güncelleme",
                                    u"HalkBank Son Güncelleme", u"VakıfBank Son Güncelleme",
                                    u"FinansBank Son Güncelleme", u"Altın Son Güncelleme"};
const char16_t *const CurrencyKeys[11] = {u"EURO", u"USD", u"SAR", u"GBP", u"JPY", u"CHF",
                                          u"CAD", u"NOK", u"AUD", u"DKK", u"SEK"};
const char16_t *const GoldKeys[11] = {u"Ata Cumhuriyet", u"Çeyrek Altın", u"Gremse Altın", u"Gram Altın (Has)",
                                      u"Hamit Altın", u"Reşat Altın", u"Tam Altın", u"Yarım Altın",
                                      u"14 Ayar Altın", u"18 Ayar Altın", u"22 Ayar Bilezik"};

// Writes eleven sell and eleven buy figures plus a date and a time for each of the 13 sources. For
// example, t = 1 and k = 3 give a sell figure of 1.2345 + 1 + 0.3 = 2.5345 and a buy figure of
// 2.4345.
void writeFullStore()
{
    RateStore store = RateStore(RateStore::PathIn({}));
    for (int t = 0; t < 13; ++t) {
        const QString source = QString::fromUtf16(Sources[t]);
        for (int k = 0; k < 11; ++k) {
            // Only t = 12, the last entry of Sources, takes the gold keys.
            const QString key = QString::fromUtf16(t == 12 ? GoldKeys[k] : CurrencyKeys[k]);
            store.WriteString(QString(source + QStringLiteral(" Satış")), key, QString::number(1.2345 + t + k / 10.0));
            store.WriteString(QString(source + QStringLiteral(" Alış")), key, QString::number(1.1345 + t + k / 10.0));
        }
        store.WriteString(Stamps[t], u"Tarih", QStringLiteral("13.12.2026"));
        store.WriteString(Stamps[t], u"Saat", QStringLiteral("10:11:12"));
    }
}

// Median in milliseconds of `runs` timed calls.
double median(int runs, const std::function<void()> &work)
{
    std::vector<double> ms;
    // runs is at least 1 from main, so ms is never empty when indexed below.
    ms.reserve(std::size_t(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        // A fresh timer per call, so each entry is one call's time in milliseconds.
        timer.start();
        work();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // For an odd count this is the true middle; 31 runs give index 15. For an even count it is the
    // upper of the two middle values.
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // A platform the caller set is kept, otherwise offscreen is used. It must be set before
    // QApplication, which reads the variable when it is constructed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // At least one run, 31 by default.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;

    QTemporaryDir tmp;
    // Set before the store is written or any window is made. Whatever they put under TMPDIR then
    // lands in tmp, which is removed with it.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    writeFullStore();

    // One of each first, so that one-time costs (fonts, style, images) are not counted.
    { QMainWindow warm; }
    { TFormMain warm; }

    // Each timed call builds the window and destroys it at the end of the lambda.
    const double empty = median(runs, [] { QMainWindow w; });
    const double window = median(runs, [] { TFormMain w; });

    // Stays alive for the two figures below, so they do not include building the window.
    TFormMain form;
    const auto storePath = [&form] { return form.environment().storePath(); };
    // Each run restores again into the same form's models, from the store written above.
    const double restore = median(runs, [&form, &storePath] { RestoreStoredRates(form.models(), storePath); });
    // Thirty times as many calls as the other figures, for example 930 for the default 31.
    const double calc = median(runs * 30, [&form] { form.calculators().calculate(0); });

    std::printf("runs per figure: %d (calculation: %d)\n", runs, runs * 30);
    std::printf("empty QMainWindow, built and destroyed:        %10.4f ms\n", empty);
    std::printf("TFormMain with restore, built and destroyed:   %10.4f ms\n", window);
    std::printf("  of which the restore and its 12 calculations:%10.4f ms\n", restore);
    std::printf("one calculation (TCMB tab):                    %10.4f ms\n", calc);
    return 0;
}
