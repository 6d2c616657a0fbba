#include "gui/window/FormMain.h"

#include "gui/adv/LinkBar.h"
#include "gui/calc/CalcBinding.h"
#include "gui/fuel/FuelTab.h"
#include "gui/model/FuelModel.h"
#include "gui/model/SourceModel.h"
#include "gui/update/UpdateBinding.h"
#include "gui/desktop/FirstPaint.h"
#include "gui/window/Accessibility.h"
#include "gui/window/AutoUpdateMenu.h"
#include "gui/window/ControlTables.h"
#include "gui/desktop/MessageBox.h"
#include "gui/window/Restore.h"
#include "gui/window/SheetView.h"
#include "gui/window/Widgets.h"
#include "core/fuel/Cities.h"
#include "core/sources/Sources.h"
#include "core/util/DecimalSeparator.h"

#include <QCloseEvent>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// Long enough for arrows over the currencies, each a calculation, to pass.
constexpr int ResultsSaidAfterMs = 300;

// One sentence for a calculation: how many results and the first few, as the
// result boxes say them ("2,4679 euro").
QString resultsSummary(const SourceModel &model)
{
    QStringList said;
    int count = 0;
    for (const QString &result : model.results()) {
        if (result.trimmed().isEmpty())
            continue;
        ++count;
        if (said.size() < 3)
            said.append(Sources::SpokenFigure(result, DecimalSeparator));
    }
    return QString::number(count) + QStringLiteral(" sonuç hesaplandı: ") + said.join(QStringLiteral("; "))
         + (count > said.size() ? QStringLiteral("…") : QString());
}

} // namespace

TFormMain::TFormMain(WindowEnvironment environment, QWidget *parent)
    : QMainWindow(parent)
    , m_environment(std::move(environment))
{
    bindModels();
    buildControls();
    InstallAutoUpdate(*this, *m_updates);
    // Its advertisement waits for the first paint, and asks from within a Show.
    WatchFirstPaint(*this);
    InstallAdvertisement(*this, *m_linkLabel, m_environment);
    RestoreStoredRates(*m_models, [this] { return m_environment.storePath(); });
}

TFormMain::~TFormMain()
{
    // A run still active reports to the window: let it finish while all is there.
    m_updates->releaseAll();
}

// The models and what works on them, before any sheet is built.
void TFormMain::bindModels()
{
    m_models = new SourceModels(this);
    m_models->at(0).setBulletinDate(m_environment.clock().date());
    connect(m_models, &SourceModels::ratesStored, this, &TFormMain::ratesStored);
    m_fuel = new FuelModel(DefaultCityEntry, this);
    const auto announce = [this](const QString &text) { Announce(this, text); };
    m_calculators = new Calculators(
        *m_models, [this] { return m_environment.storePath(); },
        [this](const QString &text) {
            MessageBox::show(m_environment, this, QStringLiteral("Warning"), text, QMessageBox::Warning);
        },
        this);
    // A calculation changes twelve boxes silently for a screen reader: one sentence
    // says it, once the user's choices rest.
    auto *resultsSaid = new QTimer(this);
    resultsSaid->setSingleShot(true);
    resultsSaid->setInterval(ResultsSaidAfterMs);
    auto lastCalc = std::make_shared<int>(0);
    connect(m_calculators, &Calculators::calculated, resultsSaid, [resultsSaid, lastCalc](int calcTab) {
        *lastCalc = calcTab;
        resultsSaid->start();
    });
    connect(resultsSaid, &QTimer::timeout, this,
            [this, lastCalc] { Announce(this, resultsSummary(m_models->at(*lastCalc))); });
    m_updates = new UpdateBinding(*m_models, *m_calculators, m_environment, announce, this);
    m_fuelBinding = new FuelBinding(*m_fuel, m_environment, announce, this);
    for (int source = 0; source < SourceModels::Count; ++source) {
        connect(&m_models->at(source), &SourceModel::busyChanged, this,
                [this, source](bool busy) { runBusyChanged(source, busy); });
    }
}

// The busy panel is up while any run is on; it says the update has started.
void TFormMain::runBusyChanged(int source, bool busy)
{
    SourceSheetView *view = m_views[std::size_t(source)];
    if (busy) {
        ++m_running;
        m_busyPanel->show();
        m_busyPanel->raise();
        if (view)
            view->runStarted(m_busyPanel);
        return;
    }
    if (view)
        view->runEnded(m_busyPanel);
    // Hidden when the last of several concurrent runs ends, not the first.
    if (--m_running == 0)
        m_busyPanel->hide();
}

QObject *TFormMain::findControl(const QString &name) const
{
    // Building a sheet changes what the window holds, not what it is.
    auto *self = const_cast<TFormMain *>(this);
    if (const int page = SheetOfControl(name); page >= 0)
        self->buildSheet(page);
    if (QObject *o = m_controls.value(name).data())
        return o;
    if (QObject *o = findChild<QObject *>(name))
        return o;
    // A name the tables do not know may still be on a sheet not built yet.
    for (int page = 0; page < SheetCount; ++page) {
        if (isSheetBuilt(page))
            continue;
        self->buildSheet(page);
        if (QObject *o = m_controls.value(name).data())
            return o;
    }
    return nullptr;
}

QWidget *TFormMain::buildSheet(int page)
{
    QWidget *sheet = m_pages->sheet(page);
    if (isSheetBuilt(page))
        return sheet;
    // Marked first: the bindings below look controls of this sheet up again.
    m_built[std::size_t(page)] = true;
    buildSheetControls(page, sheet);
    registerControls(*sheet);
    // The order of the eager start: names and keyboard order, the bindings, the figures.
    MakeSheetAccessible(*this, page);
    if (page < SourceModels::Count)
        m_views[std::size_t(page)] = new SourceSheetView(*this, m_models->at(page));
    else
        new FuelSheetView(*this, *m_fuel);
    return sheet;
}

void TFormMain::registerControls(const QObject &root)
{
    const QList<QObject *> all = root.findChildren<QObject *>();
    m_controls.reserve(m_controls.size() + all.size() + 1);
    for (QObject *o : all) {
        if (!o->objectName().isEmpty() && !m_controls.contains(o->objectName()))
            m_controls.insert(o->objectName(), o);
    }
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    // FormCloseQuery: the close is always allowed, also while workers run.
    m_updates->stopAll();
    emit closeQueried();
    event->accept();
}

void TFormMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized())
        return;
    if (!m_trayIcon || !m_environment.trayAvailable || !m_environment.trayAvailable())
        return; // no tray: the plain minimize stays
    // Hiding from within the state change confuses some window managers: do it next.
    QTimer::singleShot(0, this, [this] {
        if (!isMinimized())
            return;
        hide();
        m_trayIcon->show();
    });
}

void TFormMain::restoreFromTray()
{
    m_trayIcon->hide();
    showNormal();
    raise();
    activateWindow();
}
