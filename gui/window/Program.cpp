#include "gui/window/Program.h"

#include "gui/window/ProgramStyle.h"
#include "core/store/RateStore.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The edit boxes' context menu in the program's own words: Qt's translation
// writes some of them otherwise ("Geri al") and may be missing altogether.
class TEditMenuTexts final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QLineEdit") != 0)
            return {};
        static const struct
        {
            const char *source;
            const char *text;
        } texts[] = {
            {"&Undo", "&Geri Al"}, {"&Redo", "&Yinele"},  {"Cu&t", "Ke&s"},          {"&Copy", "&Kopyala"},
            {"&Paste", "Ya&pıştır"}, {"Delete", "Sil"}, {"Select All", "Tümünü Seç"},
        };
        for (const auto &t : texts) {
            if (qstrcmp(sourceText, t.source) == 0)
                return QString::fromUtf8(t.text);
        }
        return {}; // the next translator's turn
    }
};

} // namespace

void InstallTurkishTexts()
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without the file Qt's texts stay English; the program's own are Turkish anyway.
    auto *qt = new QTranslator(app);
    if (qt->load(QStringLiteral("qtbase_tr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // Installed last, asked first.
    QCoreApplication::installTranslator(new TEditMenuTexts(app));
}

void InitApplication()
{
    // No display name: the window system would add it to every caption
    // ("Hakkında — Tarvena"), and the captions are given as they stand.
    QApplication::setApplicationName(QStringLiteral("Tarvena"));
    // Lets the desktop tie the window to the installed menu entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("org.tarvena.Tarvena"));
    InstallTurkishTexts();
    UseProgramLocale();
    QApplication::setStyle(new TProgramStyle);
}
