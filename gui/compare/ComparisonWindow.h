#pragma once
#include "core/store/RateStore.h"

#include <QString>
#include <QWidget>

#include <functional>

class TFormMain;
class ComparisonModel;
class ComparisonSortModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// "Karşılaştırma": the currency sources side by side for one currency, from the
// figures in the rate store. A window of its own beside the main one, built when
// first opened; it reads the store again when shown and after every stored run.
class TComparisonWindow final : public QWidget
{
    Q_OBJECT
public:
    explicit TComparisonWindow(TFormMain &form);

    // The table as shown (rows in the sorted order) with its header, tab-separated,
    // numbers with a decimal comma.
    QString tableText() const;
    void copyTable();
    // Reads the store again.
    void refresh();

    ComparisonModel *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void recompute();

    std::function<QString()> m_storePath; // the main window's store; may throw
    RateStoreSnapshot m_store;
    QString m_storeError; // why the store could not be read; empty when it could

    ComparisonModel *m_model = nullptr;
    ComparisonSortModel *m_sorted = nullptr;
    QComboBox *m_currency = nullptr;
    QLineEdit *m_amount = nullptr;
    QComboBox *m_sort = nullptr;
    QTableView *m_table = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_close = nullptr;
};

// The "Karşılaştırma" menu item of the main window opens (and first builds) the window.
void InstallComparisonWindow(TFormMain &form);
// The window of the main window, built and shown if need be, raised.
TComparisonWindow *OpenComparisonWindow(TFormMain &form);
