/*
 * Builds the supporters dialog: a fixed-size tool window with a donation button, a browser pane
 * and two credit labels that open a mail link. On construction it downloads the supporters page
 * from the site host, bounding both its size and its total time. It decodes the page by its
 * declared or guessed charset and hands it to the browser. The browser never navigates; it passes
 * links to the system through a callback. It fetches images and stylesheets only from the page's
 * own host and port, and lays the page out again once all pending fetches end.
 */
#include "gui/supporters/SupportersWindow.h"

#include "gui/window/Accessibility.h"
#include "gui/desktop/Shell.h"
#include "gui/window/Widgets.h"
#include "core/net/ThreadNetwork.h"
#include "core/util/Win1254.h"

#include "Hosts.h"

#include <QAccessible>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <utility>

namespace {
// Sized in pixels rather than points, so the text matches the pixel geometry every widget here is
// placed with.
QFont arialPixels(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A soft light halo around the text, the look of the window's captions.
void addGlow(QLabel *label)
{
    auto *glow = new QGraphicsDropShadowEffect(label);
    // A zero offset centres the shadow under the text, so it reads as a halo rather than a cast
    // shadow.
    glow->setOffset(0, 0);
    glow->setBlurRadius(8);
    glow->setColor(QColor(255, 255, 255, 220));
    label->setGraphicsEffect(glow);
}

QLabel *centredLabel(QWidget *parent, const char *name, const QString &text, const QFont &font, int top, int height)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // Spans the parent's full width so AlignCenter centres the text in the panel; the parent's
    // geometry must already be set when this is called.
    label->setGeometry(0, top, parent->width(), height);
    return label;
}

// The donation service's button: a gold pill with a heart and "Bağış".
QPixmap donationPicture()
{
    QPixmap pm(36, 21);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xC8, 0x8A, 0x10), 1));
    p.setBrush(QColor(0xFF, 0xC4, 0x39));
    // The half-pixel offset puts the one-pixel pen on whole pixels, so the 35 by 20 rectangle plus
    // its stroke fills the 36 by 21 pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, 35, 20), 9, 9);

    QPainterPath heart;
    heart.moveTo(8, 15);
    heart.cubicTo(1, 10, 3, 4, 8, 7.5);
    heart.cubicTo(13, 4, 15, 10, 8, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC0, 0x1F, 0x2F));
    p.drawPath(heart);

    p.setPen(QColor(0x00, 0x30, 0x87));
    p.setFont(arialPixels(8, true));
    // The text box covers x 14 to 36, leaving the left part of the pill to the heart.
    p.drawText(QRect(14, 0, 22, 21), Qt::AlignCenter, QStringLiteral("Bağış"));
    return pm;
}

// The window's small icon: a white heart on a blue disc.
QIcon supportersIcon()
{
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Paths are written in 16-unit coordinates; scaling by size/16 (1 or 2) draws the same
        // picture at 16 and at 32 pixels.
        p.scale(size / 16.0, size / 16.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1E, 0x5A, 0xC8));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        QPainterPath heart;
        heart.moveTo(8, 12.5);
        heart.cubicTo(2.5, 8.5, 4, 3.5, 8, 6.5);
        heart.cubicTo(12, 3.5, 13.5, 8.5, 8, 12.5);
        p.setBrush(Qt::white);
        p.drawPath(heart);
        icon.addPixmap(pm);
    }
    return icon;
}

// Turkish pages come in UTF-8 or in the single-byte Turkish code page; the
// charset may be named in the header or in the page's own meta tag.
QString decodePage(const QByteArray &body, const QByteArray &contentType)
{
    // Captures the name after charset=, with or without quotes. For example, text/html;
    // charset="ISO-8859-9" gives ISO-8859-9, which is lowered below to iso-8859-9.
    static const QRegularExpression charsetPattern(QStringLiteral(R"(charset\s*=\s*["']?([A-Za-z0-9_.:\-]+))"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = charsetPattern.match(QString::fromLatin1(contentType));
    if (!m.hasMatch())
        m = charsetPattern.match(QString::fromLatin1(body.left(2048)));
    const QString charset = m.captured(1).toLower();

    static const QStringList turkish{QStringLiteral("windows-1254"), QStringLiteral("cp1254"),
                                     QStringLiteral("x-cp1254"), QStringLiteral("iso-8859-9"),
                                     QStringLiteral("latin5")};
    // Every one of these names goes to the program's own code page decoder rather than to
    // QStringConverter.
    if (turkish.contains(charset))
        return FromWin1254(body);
    if (!charset.isEmpty()) {
        // Other named charsets decode with Qt's converter when it knows the name; an unknown name
        // falls through to the UTF-8 attempt.
        if (const auto encoding = QStringConverter::encodingForName(charset.toLatin1().constData())) {
            QStringDecoder decoder(*encoding);
            return decoder(body);
        }
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(body);
    // With no usable charset, UTF-8 is tried first, and any invalid sequence switches the whole
    // body to the Turkish code page.
    return utf8.hasError() ? FromWin1254(body) : text;
}
}

TSupportersBrowser::TSupportersBrowser(std::function<void(const QUrl &)> openLink, QWidget *parent)
    : QTextBrowser(parent)
    , m_openLink(std::move(openLink))
{
    // The widget itself never follows a link; anchorClicked hands each one to the handler below.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // A caret the arrows move: a screen reader reads the page line by line with it.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard | Qt::TextSelectableByKeyboard);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFrameShape(QFrame::NoFrame);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        // In-page anchors only move the view; everything else goes to the system.
        if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
            scrollToAnchor(link.fragment());
            return;
        }
        if (m_openLink)
            m_openLink(m_pageUrl.resolved(link));
    });
}

QVariant TSupportersBrowser::loadResource(int type, const QUrl &name)
{
    // A null answer lets the document decode data: addresses itself. Anything else
    // not taken from the page's host gets an empty, non-null answer so that no one
    // goes looking for it, not even in the local file system.
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
        return {};
    const QUrl url = m_pageUrl.resolved(name);
    // Only images and stylesheets on the page's scheme, host and port are fetched. Other resource
    // types, and other hosts, get the empty answer.
    if ((type != QTextDocument::ImageResource && type != QTextDocument::StyleSheetResource) || !fromPageHost(url))
        return QVariant(QByteArray());
    const auto it = m_fetched.constFind(url);
    // The first request for a URL starts a fetch and answers empty. A fetch that fails or runs too
    // large leaves the empty placeholder, so that URL is never requested twice.
    if (it == m_fetched.cend()) {
        fetch(url);
        return QVariant(QByteArray());
    }
    // Stylesheets are handed over as text, images as the raw bytes for the document to decode.
    if (type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(*it);
    return *it;
}

void TSupportersBrowser::showPage(const QString &html)
{
    // Kept so the page can be set again once its resources arrive.
    m_html = html;
    setHtml(html);
}

bool TSupportersBrowser::fromPageHost(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    // Ports compare through QUrl::port(), which is -1 when none is given, so an explicit :80 and
    // no port do not match.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty()
        && url.host().compare(m_pageUrl.host(), Qt::CaseInsensitive) == 0 && url.port() == m_pageUrl.port();
}

void TSupportersBrowser::fetch(const QUrl &url)
{
    // Marked as asked for at once; a page cannot have more fetched than this.
    m_fetched.insert(url, QByteArray());
    // Past MaxResources the placeholder still stays, so the URL is answered empty from then on
    // without any request.
    if (m_fetched.size() > MaxResources)
        return;
    // Created on the first fetch and owned by the browser.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        UseSystemProxies(*m_network);
    }
    QNetworkRequest request(url);
    // A redirect must not lead the fetch to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_network->get(request);
    // Limits how much Qt buffers ahead of readAll, so the size check below runs as the data
    // arrives.
    reply->setReadBufferSize(NetworkReadBufferBytes);
    // Counts fetches in flight; the finished handler waits for this to reach zero before laying
    // the page out again.
    ++m_pending;
    // The transfer time-out notices only silence; this timer, tied to the reply, aborts a slow
    // trickle after the same time and dies with the reply.
    QTimer::singleShot(m_timeoutMs, reply, [reply] { reply->abort(); });
    auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, this, [reply, body] {
        *body += reply->readAll();
        // Aborting makes finished report an error, so a partial body is never stored.
        if (body->size() > TForm1::PageSizeLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, url] {
        // deleteLater, because the reply is still emitting finished.
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError) {
            *body += reply->readAll();
            if (body->size() <= TForm1::PageSizeLimit)
                m_fetched.insert(url, *body);
        }
        // A page with several resources is laid out again only after the last fetch ends, not once
        // per resource.
        if (--m_pending > 0)
            return;
        // Laid out anew: a stylesheet applies only while the page is read.
        setHtml(m_html);
        if (m_pending == 0)
            emit resourcesLoaded();
    });
}

TForm1::TForm1(WindowEnvironment environment, QWidget *parent)
    : QDialog(parent)
    , m_environment(std::move(environment))
{
    // The URL must be set before buildControls, which hands it to the browser.
    m_pageUrl = QUrl(QStringLiteral("http://") + m_environment.siteHost + QStringLiteral("/destekleyenler.html"));
    buildControls();
    FormCreate();
}

TForm1::~TForm1()
{
    // Disconnected first, so an abort that emits finished cannot reach pageDownloaded while the
    // dialog is being destroyed.
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
}

void TForm1::buildControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Hakkında"));
    setWindowIcon(supportersIcon());
    // Tool window with the close button only.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Every child is placed by absolute geometry within these bounds: 80 for the top panel, 376
    // for the browser and 36 for the bottom panel make 492.
    setFixedSize(369, 492);
    TFocusOutline::install();

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("bsSkinPanel1"));
    top->setFrameShape(QFrame::StyledPanel);
    top->setGeometry(0, 0, 369, 80);

    // The first line only just fits the window's width at this size.
    centredLabel(top, "bsSkinStdLabel1",
                 QStringLiteral("Programlarımızı Daha Fazla Geliştirebilmemiz İçin Lütfen Bağışta Bulununuz"),
                 arialPixels(10), 4, 14);
    centredLabel(top, "bsSkinStdLabel3", QStringLiteral("Bağışta Bulunanlar Bu Bölümde Yer Alacaktır."),
                 arialPixels(11), 18, 14);

    auto *donate = new QToolButton(top);
    donate->setObjectName(QStringLiteral("bsSkinSpeedButton1"));
    // Centred: x 165 with width 40 leaves 164 pixels on each side of the 369-wide panel.
    donate->setGeometry(165, 35, 40, 25);
    donate->setAutoRaise(true);
    donate->setIcon(QIcon(donationPicture()));
    donate->setIconSize(QSize(36, 21));
    donate->setCursor(Qt::PointingHandCursor);
    donate->setToolTip(QStringLiteral("<b>Bağış Yap</b><br>Desteklemek İçin Tıklayınız Lütfen..."));
    donate->setAccessibleName(QStringLiteral("Bağış Yap"));
    donate->setAccessibleDescription(QStringLiteral("Bağış sayfasını tarayıcıda açar"));
    (new TEnterPresses(this))->add(donate);
    connect(donate, &QToolButton::clicked, this, &TForm1::bsSkinSpeedButton1Click);

    QLabel *caption = centredLabel(top, "bsSkinVistaGlowLabel2", QStringLiteral("DESTEKLEYENLER"),
                                   arialPixels(12, true), 62, 16);
    addGlow(caption);

    // Links from the page open through the system shell with this dialog's environment, never
    // inside the browser.
    m_browser = new TSupportersBrowser([this](const QUrl &url) { Shell::open(m_environment, url); }, this);
    m_browser->setTimeoutMs(m_environment.downloadTimeoutMs);
    m_browser->setObjectName(QStringLiteral("EmbeddedWB1"));
    m_browser->setGeometry(0, 80, 369, 376);
    m_browser->setPageUrl(m_pageUrl);
    m_browser->setAccessibleName(QStringLiteral("Destekleyenler sayfası"));

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("bsSkinPanel2"));
    bottom->setFrameShape(QFrame::StyledPanel);
    bottom->setGeometry(0, 456, 369, 36);

    const struct
    {
        const char *name;
        QString text;
    } credits[] = {
        {"bsSkinVistaGlowLabel5", QStringLiteral("Tarvena, Tarvena Yazılım tarafından geliştirilmiştir.")},
        {"bsSkinVistaGlowLabel1", QStringLiteral("Görüş ve önerileriniz için: ") + QString::fromLatin1(Hosts::MailAddress)},
    };
    // The labels stack at y 1 and y 18 in the 36-pixel bottom panel, 17 pixels each.
    int y = 1;
    QWidget *previous = m_browser;
    // The tab order runs from the donate button to the browser, then to each credit label in turn.
    QWidget::setTabOrder(donate, m_browser);
    for (const auto &credit : credits) {
        QLabel *label = centredLabel(bottom, credit.name, credit.text, arialPixels(12), y, 17);
        label->setCursor(Qt::PointingHandCursor);
        label->setToolTip(QStringLiteral("Email Gönder !"));
        // Reachable by Tab and pressed by Enter or Space like the button they stand for.
        label->setFocusPolicy(Qt::StrongFocus);
        label->setAccessibleName(credit.text);
        label->setAccessibleDescription(QStringLiteral("E-posta gönder"));
        SetAccessibleRole(label, QAccessible::Link);
        // This dialog's eventFilter turns focus changes, keys and clicks on the labels into the
        // mail action.
        label->installEventFilter(this);
        addGlow(label);
        QWidget::setTabOrder(previous, label);
        previous = label;
        y += 17;
    }
}

void TForm1::FormCreate()
{
    const int timeout = m_environment.downloadTimeoutMs;
    // A manager of its own, separate from the browser's, used only for the page itself.
    m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_pageUrl);
    request.setTransferTimeout(timeout);
    UseSystemProxies(*m_network);
    m_reply = m_network->get(request);
    // Captured by value, so the handlers keep this reply after m_reply is cleared.
    QNetworkReply *reply = m_reply;
    reply->setReadBufferSize(NetworkReadBufferBytes);
    // The transfer time-out only notices silence; this bounds a trickling server too.
    QTimer::singleShot(timeout, reply, [reply] { reply->abort(); });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        m_body += reply->readAll();
        // Aborting past PageSizeLimit makes finished carry an error, which pageDownloaded treats
        // as a failure.
        if (m_body.size() > PageSizeLimit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, &TForm1::pageDownloaded);
}

void TForm1::pageDownloaded()
{
    // Cleared first, so the destructor does not abort a reply that has already finished.
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();
    if (reply->error() == QNetworkReply::NoError)
        m_body += reply->readAll();
    // m_body is emptied whatever the outcome, so no bytes carry over.
    const QByteArray body = std::exchange(m_body, {});
    // An error, including the size and time aborts, or a body that grew past the limit in the
    // final read, shows the notice instead of partial content.
    if (reply->error() != QNetworkReply::NoError || body.size() > PageSizeLimit) {
        showPageNotice();
        emit pageFinished(false);
        return;
    }
    // The Content-Type header is the first place decodePage looks for a charset.
    m_browser->showPage(decodePage(body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
    emit pageFinished(true);
}

void TForm1::showPageNotice()
{
    m_browser->setHtml(QStringLiteral("<br><br><p align=\"center\">Destekleyenler sayfası şu anda yüklenemedi.</p>"));
}

void TForm1::bsSkinSpeedButton1Click()
{
    // The donation page opens in the system browser over https.
    Shell::open(m_environment, QUrl(QStringLiteral("https://") + QString::fromLatin1(Hosts::Donation)
                     + QStringLiteral("/cgi-bin/webscr?cmd=_s-xclick&hosted_button_id=")
                     + QString::fromLatin1(Hosts::DonationButtonId)));
}

void TForm1::bsSkinVistaGlowLabel5Click()
{
    // Built part by part, so the address lands in the path and the subject in the query.
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(QString::fromLatin1(Hosts::MailAddress));
    mail.setQuery(QStringLiteral("Subject=Tarvena"));
    Shell::open(m_environment, mail);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    // The two credit labels act as one button: press and release on the same label,
    // or Enter or Space while it has the focus (shown by underlining).
    auto *label = qobject_cast<QLabel *>(watched);
    // Focus in underlines the label and focus out removes the underline; the event still goes on
    // to the default handling.
    if (label && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        QFont font = label->font();
        font.setUnderline(event->type() == QEvent::FocusIn);
        label->setFont(font);
    }
    if (label && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool press = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        // Accepted only with no modifier other than the keypad one, so keypad Enter counts and
        // Shift+Space does not. Either label opens the same mail link.
        if (press && !(key->modifiers() & ~Qt::KeypadModifier)) {
            bsSkinVistaGlowLabel5Click();
            return true;
        }
    }
    if (label && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonPress) {
                // Remembered on press; a release on the other label, or outside this one, is not a
                // click.
                m_pressedLabel = label;
            } else {
                // A click needs the release on the same label and inside its rect, so dragging off
                // cancels it.
                const bool click = m_pressedLabel == label && label->rect().contains(mouse->position().toPoint());
                m_pressedLabel = nullptr;
                if (click)
                    bsSkinVistaGlowLabel5Click();
            }
            // Both the left press and the left release are consumed, so the label's own handling
            // never sees them.
            return true;
        }
    }
    // Other events and other buttons go to QDialog's default filter.
    return QDialog::eventFilter(watched, event);
}
