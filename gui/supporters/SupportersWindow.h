#pragma once
#include <QDialog>
#include <QHash>
#include <QTextBrowser>
#include <QUrl>

#include "gui/desktop/WindowEnvironment.h"

class QLabel;
class QToolButton;
struct FetchedPage;

// The page area of the supporters window. Shows the page with its images and
// stylesheets from the page's own host (the maker's site); anything else the page
// asks for (other hosts, local files) is refused, inline data: addresses aside.
// Links go to the system's browser.
class TSupportersBrowser final : public QTextBrowser
{
    Q_OBJECT
public:
    // Links go out through openLink (the window's Shell::open).
    explicit TSupportersBrowser(std::function<void(const QUrl &)> openLink, QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;

    // Where the page comes from: relative links point there, and its host is the
    // only one resources are taken from.
    void setPageUrl(const QUrl &url) { m_pageUrl = url; }
    // The limit of each image or stylesheet, whole.
    void setTimeoutMs(int milliseconds) { m_timeoutMs = milliseconds; }
    // Shows the page; its images and stylesheets are fetched in the background and
    // the page is laid out anew once they are all there.
    void showPage(const QString &html);
    bool resourcesLoading() const { return m_pending > 0; }

    static constexpr int MaxResources = 64;

signals:
    // Every resource the page asked for has arrived or failed.
    void resourcesLoaded();

private:
    std::function<void(const QUrl &)> m_openLink;
    bool fromPageHost(const QUrl &url) const;
    void fetch(const QUrl &url);

    QUrl m_pageUrl;
    int m_timeoutMs = 15000;
    QString m_html;
    QHash<QUrl, QByteArray> m_fetched; // failures as empty bytes, so they are asked for once
    int m_pending = 0;
};

// The supporters window "Hakkında": a donation button, the supporters page
// (loaded once at creation, in the background) and two contact labels.
class TForm1 final : public QDialog
{
    Q_OBJECT
public:
    // The page comes from the environment's site host ("/destekleyenler.html"),
    // bounded whole by its download time-out.
    explicit TForm1(WindowEnvironment environment = {}, QWidget *parent = nullptr);

    // The address the page is loaded from.
    QUrl pageUrl() const { return m_pageUrl; }
    // Whether the page is still on its way.
    bool pageLoading() const { return m_loading; }

    const WindowEnvironment &environment() const { return m_environment; }

    static constexpr qint64 PageSizeLimit = 2 * 1024 * 1024;

signals:
    // The supporters page has been shown (true) or the notice in its place (false).
    void pageFinished(bool loaded);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void FormCreate();
    void pageDownloaded(const FetchedPage &page);
    void showPageNotice();
    void bsSkinSpeedButton1Click();
    void bsSkinVistaGlowLabel5Click();

    WindowEnvironment m_environment;
    QUrl m_pageUrl;
    bool m_loading = false;
    TSupportersBrowser *m_browser = nullptr;
    QLabel *m_pressedLabel = nullptr;
};
