#include "gui/fuel/FuelTab.h"

#include "gui/model/FuelModel.h"
#include "gui/desktop/MessageBox.h"
#include "gui/online/OnlineServices.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <exception>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class WaitCursor final
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY_MOVE(WaitCursor)
};

// Copies of killed programs: an update is over within four time-outs.
void RemoveOldFeedCopies(const QString &folder)
{
    const qint64 old = QDateTime::currentSecsSinceEpoch() - 600;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("temp.serbest.*")}, QDir::Files | QDir::System | QDir::Hidden)) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        // The link itself is aged and removed, never its target.
        if (::lstat(path.constData(), &st) == 0 && qint64(st.st_mtime) < old)
            ::unlink(path.constData());
    }
}

} // namespace

FuelBinding::FuelBinding(FuelModel &model, const WindowEnvironment &environment, Announcer announce, QWidget *window)
    : QObject(window)
    , m_model(model)
    , m_environment(environment)
    , m_announce(std::move(announce))
    , m_window(window)
{
    setObjectName(QStringLiteral("FuelTab"));
    connect(&model, &FuelModel::updateAsked, this, &FuelBinding::bsSkinSpeedButton25Click);
    connect(&model, &FuelModel::cityChanged, this, &FuelBinding::cityChanged);
}

void FuelBinding::bsSkinSpeedButton25Click()
{
    // The download waits in an event loop; a second click meanwhile must not
    // start another update over the same file.
    if (m_model.busy())
        return;
    m_model.setBusy(true);
    const QString error = update();
    if (!error.isEmpty())
        MessageBox::showError(m_environment, m_window, error);
    m_model.setBusy(false);
}

// The list is cleared, not left showing the previous city: fuel prices are not
// stored, so nothing is lost, and a list under the new city's name must not hold
// another city's prices, for a reader or a screen reader.
void FuelBinding::cityChanged()
{
    const bool hadPrices = !m_model.rows().isEmpty();
    m_model.setRows({});
    const QString hint = m_model.cityText() + QStringLiteral(" fiyatları için Güncelle'ye basın.");
    m_model.setDescription(hint);
    // Said once, when prices went away; arrowing on through the cities stays quiet.
    if (hadPrices)
        m_announce(QStringLiteral("Fiyat listesi temizlendi. ") + hint);
}

// One update; the error text to show, empty on success. The cursor is back
// and the file gone by the time it returns.
QString FuelBinding::update()
{
    m_model.setRows({});
    m_model.setDescription({});
    try {
        QString moduleError;
        OnlineServices *online = Online(&moduleError);
        if (!online)
            return moduleError;
        const QString folder = m_environment.privateFolder();
        const int city = m_model.city();
        WaitCursor cursor;
        RemoveOldFeedCopies(folder);
        // The copy is this update's own: a new name, made by exclusive create, that
        // no other window or program uses, removed (as a name, never through a link)
        // at the end. The feed is read from the bytes downloaded, never from the file.
        QTemporaryFile copy(folder + QStringLiteral("temp.serbest.XXXXXX.xml"));
        if (!copy.open())
            return localFileFault(folder);
        copy.close();
        const OnlineServices::FuelDownload download =
            online->downloadFuelFeed(m_environment.fuelHost, city, copy.fileName(), m_environment.downloadTimeoutMs);
        switch (download.result) {
        case DownloadResult::Done: break;
        case DownloadResult::FileFailed: return localFileFault(folder);
        case DownloadResult::DownloadFailed: return QStringLiteral("İnternet Bağlantınızda Bir Problem Var !");
        }
        const FuelFeed &feed = download.feed;
        if (!feed.ok())
            return feed.error;
        m_model.setRows(feed.rows);
        const QString shown = m_model.cityText() + QStringLiteral(" fiyatları");
        m_model.setDescription(shown);
        m_announce(shown + QStringLiteral(": ") + QString::number(m_model.rows().size()) + QStringLiteral(" satır."));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// The download may have been fine: the fault is on this computer.
QString FuelBinding::localFileFault(const QString &folder)
{
    return QStringLiteral("Yakıt fiyatları dosyaya yazılamadı: %1 (disk dolu ya da klasöre yazılamıyor olabilir)")
        .arg(QDir::toNativeSeparators(folder.chopped(1)));
}
