#pragma once
#include <QString>
#include <QStringList>
#include <array>

// The thirteen updatable tabs and their workers, in page order.
enum class ReaderKind { Bank, Tcmb, Gold };

struct WorkerRow
{
    int worker;              // BMDThread<worker>
    const char16_t *button;  // the tab's "Güncelle" button
    int firstEdit;           // rate edits bsSkinEdit<firstEdit> and the 21 after it; 0: the TCMB tab's own names
    bool inGroup;            // member of BMDThreadGroup1
    ReaderKind reader;
    int bankRow;             // ReaderKind::Bank: the reader's row, 0..10

    QString workerName() const;
    QString buttonName() const { return QString::fromUtf16(button); }
    // The 22 rate edits repainted when a run ends, in table order.
    QStringList repaintedEdits() const;
};

extern const std::array<WorkerRow, 13> WorkerRows;

// Workers BMDThread1..BMDThread15; 13 and 14 belong to the group but never run.
inline constexpr int WorkerComponents = 15;

// End-to-end tests point the real buttons at a loopback server. Empty texts
// restore the compiled-in hosts.
void SetUpdateHostsForTesting(const QString &rate, const QString &tcmb, const QString &gold);
