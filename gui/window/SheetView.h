#pragma once
#include <QObject>
#include <QPointer>

#include <array>

class FuelModel;
class SourceModel;
class TFormMain;
class TImageEdit;
class TRadioGroup;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

// The views of the sheets: when a sheet is built its widgets are found by their
// names once and bound to its model both ways (figures, stamp, failure line and
// busy state shown; the calculator's choices, the bulletin date and the buttons'
// presses given back). Nothing else in the window looks a control up by name.

// A rate or gold sheet.
class SourceSheetView final : public QObject
{
    Q_OBJECT
public:
    SourceSheetView(TFormMain &form, SourceModel &model);

    // While a run is on, the busy panel holds the focus the update button had (a
    // disabled button would throw it to the first box), and gives it back after,
    // unless the user has gone elsewhere meanwhile. Started after the panel is
    // shown, ended before it is hidden.
    void runStarted(QWidget *busyPanel);
    void runEnded(QWidget *busyPanel);

private:
    void showRows();
    void showChoices();
    void showResults();

    SourceModel &m_model;
    std::array<TImageEdit *, 11> m_sell{};
    std::array<TImageEdit *, 11> m_buy{};
    QLabel *m_stamp = nullptr;
    QLabel *m_failure = nullptr;
    QAbstractButton *m_update = nullptr;
    // The calculator; null on the gold sheet.
    QLineEdit *m_amount = nullptr;
    TRadioGroup *m_base = nullptr;
    TRadioGroup *m_decimals = nullptr;
    std::array<TImageEdit *, 12> m_results{};
    bool m_focusBack = false; // the run took the focus from the update button
};

// The fuel sheet.
class FuelSheetView final : public QObject
{
    Q_OBJECT
public:
    FuelSheetView(TFormMain &form, FuelModel &model);

private:
    void showRows();

    FuelModel &m_model;
    QComboBox *m_city = nullptr;
    QAbstractButton *m_update = nullptr;
    QTreeWidget *m_list = nullptr;
};
