#pragma once
#include <QString>

// What a reader's run may change in the window. The window's implementation
// hands every call to the GUI thread, in the order of the calls.
class ReaderSink
{
public:
    virtual ~ReaderSink() = default;
    virtual void setLabelText(const QString &label, const QString &text) = 0;
    virtual void setEditText(const QString &edit, const QString &text) = 0;
    virtual void setEditImage(const QString &edit, int imageIndex) = 0;
    virtual void setRadioItem(const QString &group, int itemIndex) = 0;
    // The cross-rate calculation of currency tab calcTab (page order, TCMB = 0).
    virtual void recalculate(int calcTab) = 0;
    // A modal box with OK, titled "Tarvena"; returns once the user has closed it.
    virtual void showMessage(const QString &text) = 0;
};
