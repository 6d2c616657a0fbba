#include "gui/adv/LinkBar.h"
#include "gui/online/OnlineServices.h"
#include "gui/desktop/FirstPaint.h"
#include "gui/desktop/MessageBox.h"
#include "gui/desktop/Shell.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace {

QString advFilePath(const WindowEnvironment &environment)
{
    // The folder path ends with a separator; cleanPath folds the doubled one.
    return QDir::cleanPath(environment.privateFolder() + QStringLiteral("/Adv.xml"));
}

// The link bar: the feed download whenever the window is shown, the rotation
// every 7 seconds and the click on the shown entry.
class TAdvertisement final : public QObject
{
    Q_OBJECT
public:
    TAdvertisement(QWidget &form, QLabel &label, const WindowEnvironment &environment)
        : QObject(&form)
        , m_form(form)
        , m_environment(environment)
        , m_label(&label)
        , m_timer(new QTimer(&form))
    {
        setObjectName(QStringLiteral("Advertisement"));
        m_timer->setObjectName(QStringLiteral("Timer1"));
        m_timer->setInterval(7000);
        connect(m_timer, &QTimer::timeout, this, &TAdvertisement::Timer1Timer);
        m_timer->start();
        form.installEventFilter(this);
        // Also keeps the entry's hint from showing: tooltips are off on the main window.
        m_label->installEventFilter(this);
    }

public slots:
    void FormShow()
    {
        // A show while a download is on its way is served by that one.
        if (m_downloading)
            return;
        QString path;
        try {
            path = advFilePath(m_environment);
        } catch (const std::exception &) {
            // No usable temporary folder: no feed either.
            return feedDownloaded(false);
        }
        // Without the module (said on stderr) the bar stays as it is.
        OnlineServices *online = Online();
        if (!online)
            return feedDownloaded(false);
        // In the background: a slow advertisement server must never hold up the window.
        m_downloading = true;
        const WindowEnvironment &environment = m_environment;
        online->downloadAdvFeed(environment.adHost, path, environment.downloadTimeoutMs, this, [this, path](bool ok) {
            m_downloading = false;
            feedDownloaded(ok && QFile::exists(path));
        });
    }

    void Timer1Timer()
    {
        // The rotation starts when the feed of this run is there, not with a copy
        // an earlier run left behind.
        if (m_downloading && !m_feedArrived)
            return;
        std::optional<AdvEntry> entry;
        OnlineServices *online = Online();
        try {
            if (online)
                entry = online->readAdvEntryFile(advFilePath(m_environment));
        } catch (const std::exception &) {
        }
        // An unreadable or incomplete feed leaves the bar as it was.
        if (!entry)
            return;
        m_label->setText(entry->client);
        m_link = entry->link;
        m_clickAttached = true;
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

    void bsSkinLinkLabel1Click() { OpenAdvLink(m_environment, &m_form, m_link); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The program's own showing (the start, a restore from the tray), not the
        // window system's mapping of a minimized window.
        if (watched == &m_form && event->type() == QEvent::Show && !event->spontaneous()) {
            // The feed can wait until the window is on the screen.
            AfterFirstPaint(m_form, [self = QPointer(this)] {
                if (self)
                    self->FormShow();
            });
        } else if (watched == m_label && event->type() == QEvent::ToolTip) {
            return true;
        } else if (watched == m_label && m_clickAttached && event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && m_label->rect().contains(mouse->position().toPoint()))
                bsSkinLinkLabel1Click();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void feedDownloaded(bool present)
    {
        if (present)
            m_feedArrived = true;
        else
            m_timer->stop(); // once stopped the bar stays as it is for the rest of the run
    }

    QWidget &m_form;
    const WindowEnvironment &m_environment;
    QLabel *m_label;
    QTimer *m_timer;
    QString m_link;
    bool m_downloading = false;
    bool m_feedArrived = false;
    bool m_clickAttached = false;
};

} // namespace

void OpenAdvLink(const WindowEnvironment &environment, QWidget *parent, const QString &link)
{
    if (link.contains(QChar(0))) {
        MessageBox::showError(environment, parent, QStringLiteral("Bir Problem Oluştu!"));
        return;
    }
    // A link written without a scheme but starting with "www." is a web address,
    // as the desktop's shell guesses it.
    QString address = link.trimmed();
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        address.prepend(QLatin1String("http://"));
    // The feed is not authenticated: only web and mail addresses are opened,
    // never a local file or program (Shell refuses every other scheme).
    Shell::open(environment, QUrl(address, QUrl::StrictMode));
}

void InstallAdvertisement(QWidget &window, QLabel &bar, const WindowEnvironment &environment)
{
    new TAdvertisement(window, bar, environment);
}

#include "LinkBar.moc"
