#include "gui/adv/LinkBar.h"
#include "core/adv/AdvFeedReader.h"
#include "core/net/DownloadToFile.h"
#include "gui/window/FormMain.h"
#include "gui/window/MessageBox.h"
#include "gui/window/Shell.h"
#include "core/store/TempFolder.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace {

QString advFilePath()
{
    // The folder path ends with a separator; cleanPath folds the doubled one.
    return QDir::cleanPath(TempFolderPath() + QStringLiteral("/Adv.xml"));
}

// The link bar: the feed download when the window is first shown, the rotation
// every 7 seconds and the click on the shown entry.
class TAdvertisement final : public QObject
{
    Q_OBJECT
public:
    explicit TAdvertisement(TFormMain &form)
        : QObject(&form)
        , m_form(form)
        , m_label(form.control<QLabel>("bsSkinLinkLabel1"))
        , m_timer(new QTimer(&form))
    {
        setObjectName(QStringLiteral("Advertisement"));
        m_timer->setObjectName(QStringLiteral("Timer1"));
        m_timer->setInterval(7000);
        connect(m_timer, &QTimer::timeout, this, &TAdvertisement::Timer1Timer);
        m_timer->start();
        form.installEventFilter(this);
    }

public slots:
    void FormShow()
    {
        bool present = false;
        try {
            const QString path = advFilePath();
            const WindowEnvironment &environment = m_form.environment();
            present = DownloadToFile(AdvFeedUrl(environment.adHost), path, environment.downloadTimeoutMs)
                      && QFile::exists(path);
        } catch (const std::exception &) {
            // No usable temporary folder: no feed either.
        }
        // Once stopped the bar stays empty for the rest of the run.
        if (!present)
            m_timer->stop();
    }

    void Timer1Timer()
    {
        std::optional<AdvEntry> entry;
        try {
            entry = ReadAdvEntryFile(advFilePath(), AdvFeedRandom());
        } catch (const std::exception &) {
        }
        // An unreadable or incomplete feed leaves the bar as it was.
        if (!entry)
            return;
        m_label->setText(entry->client);
        m_link = entry->link;
        if (!m_clickAttached) {
            m_clickAttached = true;
            m_label->installEventFilter(this);
        }
        m_label->setToolTip(entry->hint);
        m_label->setCursor(Qt::PointingHandCursor);
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, QColor(QRgb(entry->colour)));
        m_label->setPalette(palette);
        if (entry->style != AdvStyle::Keep) {
            QFont font = m_label->font();
            font.setBold(entry->style == AdvStyle::Bold);
            font.setItalic(entry->style == AdvStyle::Italic);
            font.setUnderline(entry->style == AdvStyle::Underline);
            font.setStrikeOut(entry->style == AdvStyle::StrikeOut);
            m_label->setFont(font);
        }
    }

    void bsSkinLinkLabel1Click() { OpenAdvLink(m_form.environment(), &m_form, m_link); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_form && event->type() == QEvent::Show && !m_shown) {
            m_shown = true;
            FormShow();
        } else if (watched == m_label && event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && m_label->rect().contains(mouse->position().toPoint()))
                bsSkinLinkLabel1Click();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFormMain &m_form;
    QLabel *m_label;
    QTimer *m_timer;
    QString m_link;
    bool m_shown = false;
    bool m_clickAttached = false;
};

} // namespace

void OpenAdvLink(const WindowEnvironment &environment, QWidget *parent, const QString &link)
{
    if (link.contains(QChar(0))) {
        MessageBox::showError(environment, parent, QStringLiteral("Bir Problem Oluştu!"));
        return;
    }
    // The feed is not authenticated: only web and mail addresses are opened,
    // never a local file or program (Shell refuses every other scheme).
    Shell::open(environment, QUrl(link.trimmed(), QUrl::StrictMode));
}

void InstallAdvertisement(TFormMain &form)
{
    new TAdvertisement(form);
}

#include "LinkBar.moc"
