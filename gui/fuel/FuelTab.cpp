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
#include <QFile>
#include <QPointer>
#include <QTreeWidget>

#include <exception>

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

// The feed copy lives only for one update.
class FileRemover final
{
public:
    explicit FileRemover(QString path) : m_path(std::move(path)) {}
    ~FileRemover() { QFile::remove(m_path); }
    Q_DISABLE_COPY_MOVE(FileRemover)

private:
    QString m_path;
};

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
            const QString path = TempFolderPath() + QStringLiteral("temp.serbest.xml");
            const int city = m_city->currentIndex();
            const QString url = FuelFeedUrl(m_form.environment().fuelHost, city);
            WaitCursor cursor;
            FileRemover remover(path);
            if (!DownloadToFile(url, path, m_form.environment().downloadTimeoutMs))
                return QStringLiteral("İnternet Bağlantınızda Bir Problem Var !");
            QFile file(path);
            if (!file.exists())
                return QStringLiteral("Birim Başlıkları Alınamadı!");
            if (!file.open(QIODevice::ReadOnly))
                return file.errorString();
            const FuelFeed feed = ReadFuelFeed(file.read(DownloadMaxBytes));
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
