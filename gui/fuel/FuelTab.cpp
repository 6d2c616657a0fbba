#include "core/net/DownloadToFile.h"
#include "gui/window/Accessibility.h"
#include "gui/window/ControlTables.h"
#include "gui/window/FormMain.h"
#include "gui/fuel/FuelTab.h"
#include "gui/window/MessageBox.h"
#include "core/fuel/FuelFeed.h"
#include "core/store/TempFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QPointer>
#include <QTreeWidget>

#include <exception>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Rows sort by the system's locale-aware comparison, not by code points.
class TFuelItem final : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return QString::localeAwareCompare(text(column), other.text(column)) < 0;
    }
};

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

class TFuelTab final : public QObject
{
    Q_OBJECT
public:
    explicit TFuelTab(TFormMain &form)
        : QObject(&form)
        , m_form(form)
        , m_city(form.control<QComboBox>(FuelSheetControls().cities))
        , m_button(form.control<QAbstractButton>(FuelSheetControls().updateButton))
        , m_list(form.control<QTreeWidget>(FuelSheetControls().list))
    {
        setObjectName(QStringLiteral("FuelTab"));
        connect(m_button, &QAbstractButton::clicked, this, &TFuelTab::bsSkinSpeedButton25Click);
        connect(m_city, &QComboBox::currentIndexChanged, this, &TFuelTab::cityChanged);
    }

public slots:
    void bsSkinSpeedButton25Click()
    {
        // The download waits in an event loop; a second click meanwhile must not
        // start another update over the same file.
        if (m_busy)
            return;
        m_busy = true;
        const bool wasEnabled = m_button->isEnabled();
        m_button->setEnabled(false);
        const QString error = update();
        if (!error.isEmpty())
            MessageBox::showError(m_form.environment(), &m_form, error);
        m_button->setEnabled(wasEnabled);
        m_busy = false;
    }

private:
    // The list is cleared, not left showing the previous city: fuel prices are not
    // stored, so nothing is lost, and a list under the new city's name must not hold
    // another city's prices, for a reader or a screen reader.
    void cityChanged()
    {
        const bool hadPrices = m_list->topLevelItemCount() > 0;
        m_list->clear();
        const QString hint = m_city->currentText() + QStringLiteral(" fiyatları için Güncelle'ye basın.");
        m_list->setAccessibleDescription(hint);
        // Said once, when prices went away; arrowing on through the cities stays quiet.
        if (hadPrices)
            Announce(&m_form, QStringLiteral("Fiyat listesi temizlendi. ") + hint);
    }

    // One update; the error text to show, empty on success. The cursor is back
    // and the file gone by the time it returns.
    QString update()
    {
        m_list->clear();
        m_list->setAccessibleDescription({});
        try {
            const QString folder = TempFolderPath();
            const int city = m_city->currentIndex();
            const QString url = FuelFeedUrl(m_form.environment().fuelHost, city);
            WaitCursor cursor;
            RemoveOldFeedCopies(folder);
            // The copy is this update's own: a new name, made by exclusive create, that
            // no other window or program uses, removed (as a name, never through a link)
            // at the end. The feed is read from the bytes downloaded, never from the file.
            QTemporaryFile copy(folder + QStringLiteral("temp.serbest.XXXXXX.xml"));
            if (!copy.open())
                return localFileFault(folder);
            copy.close();
            QByteArray body;
            switch (DownloadToFileWithResult(url, copy.fileName(), m_form.environment().downloadTimeoutMs, &body)) {
            case DownloadResult::Done: break;
            case DownloadResult::FileFailed: return localFileFault(folder);
            case DownloadResult::DownloadFailed: return QStringLiteral("İnternet Bağlantınızda Bir Problem Var !");
            }
            const FuelFeed feed = ReadFuelFeed(body);
            if (!feed.ok())
                return feed.error;
            fill(feed.rows);
            const QString shown = m_city->itemText(city) + QStringLiteral(" fiyatları");
            m_list->setAccessibleDescription(shown);
            Announce(&m_form, shown + QStringLiteral(": ") + QString::number(m_list->topLevelItemCount()) + QStringLiteral(" satır."));
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    // The download may have been fine: the fault is on this computer.
    static QString localFileFault(const QString &folder)
    {
        return QStringLiteral("Yakıt fiyatları dosyaya yazılamadı: %1 (disk dolu ya da klasöre yazılamıyor olabilir)")
            .arg(QDir::toNativeSeparators(folder.chopped(1)));
    }

    void fill(const QList<FuelRow> &rows)
    {
        // Added unsorted and sorted once: a sorted insert per row is quadratic.
        const bool sorting = m_list->isSortingEnabled();
        m_list->setSortingEnabled(false);
        QList<QTreeWidgetItem *> items;
        items.reserve(rows.size());
        for (const FuelRow &row : rows)
            items.append(new TFuelItem(QStringList{row.title, row.description}));
        m_list->addTopLevelItems(items);
        if (sorting)
            m_list->setSortingEnabled(true);
        else
            m_list->sortItems(0, Qt::AscendingOrder);
    }

    TFormMain &m_form;
    QComboBox *m_city;
    QAbstractButton *m_button;
    QTreeWidget *m_list;
    bool m_busy = false;
};

} // namespace

void InstallFuelTab(TFormMain &form)
{
    form.onSheetBuilt([&form](int page) {
        if (page == FuelSheet)
            new TFuelTab(form);
    });
}

#include "FuelTab.moc"
