/*
 * Lists the thirteen update tabs in page order, and derives from each row the names of its worker
 * and of the rate edits it repaints.
 */
#include "core/update/WorkerTable.h"

// The TCMB row's firstEdit of 0 picks its own edit names. Only the gold row is outside the group.
// bankRow is -1 for the two rows that are not bank readers.
const std::array<WorkerRow, 13> WorkerRows{{
    {12, u"bsSkinSpeedButton1", 0, true, ReaderKind::Tcmb, -1},    // "TCMB"
    {1, u"bsSkinSpeedButton16", 246, true, ReaderKind::Bank, 0},   // "Serbest Piyasa"
    {3, u"bsSkinSpeedButton14", 211, true, ReaderKind::Bank, 2},   // "ŞekerBank"
    {4, u"bsSkinSpeedButton2", 1, true, ReaderKind::Bank, 3},      // "AkBank"
    {5, u"bsSkinSpeedButton4", 36, true, ReaderKind::Bank, 4},     // "İşBankası"
    {2, u"bsSkinSpeedButton6", 71, true, ReaderKind::Bank, 1},     // "Garanti"
    {6, u"bsSkinSpeedButton8", 106, true, ReaderKind::Bank, 5},    // "YapıKredi"
    {7, u"bsSkinSpeedButton18", 281, true, ReaderKind::Bank, 6},   // "Ziraat"
    {8, u"bsSkinSpeedButton10", 141, true, ReaderKind::Bank, 7},   // "TEB"
    {9, u"bsSkinSpeedButton20", 316, true, ReaderKind::Bank, 8},   // "HalkBank"
    {10, u"bsSkinSpeedButton12", 176, true, ReaderKind::Bank, 9},  // "VakıfBank"
    {11, u"bsSkinSpeedButton22", 351, true, ReaderKind::Bank, 10}, // "FinansBank"
    {15, u"bsSkinSpeedButton24", 386, false, ReaderKind::Gold, -1}, // "Altın"
}};

// For example, worker 3 gives "BMDThread3".
QString WorkerRow::workerName() const
{
    return QStringLiteral("BMDThread") + QString::number(worker);
}

// Always 22 names. The TCMB tab gives each of its 11 prefixes with '5' and then '4', so "tl5" is
// followed by "tl4". Other tabs get consecutive numbers; firstEdit 246 gives bsSkinEdit246 through
// bsSkinEdit267.
QStringList WorkerRow::repaintedEdits() const
{
    QStringList names;
    if (firstEdit == 0) {
        for (const char *prefix : {"tl", "us", "sa", "gb", "jp", "ch", "ca", "no", "au", "dk", "se"}) {
            names << QString::fromLatin1(prefix) + u'5';
            names << QString::fromLatin1(prefix) + u'4';
        }
        return names;
    }
    for (int n = firstEdit; n < firstEdit + 22; ++n)
        names << QStringLiteral("bsSkinEdit") + QString::number(n);
    return names;
}
