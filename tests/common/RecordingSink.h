/*
 * Implements ReaderSink by turning every call into one text line (kind, a space, the name, '=',
 * the value) and appending it to a log under one mutex. Edit texts and images also keep their
 * latest value per edit. Tests read the whole log, pick lines by kind or look up a last value;
 * clear empties the log and both maps.
 */
#pragma once
#include "core/update/ReaderSink.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

using namespace Qt::StringLiterals;

// Records what a run asks of the window, in order; safe to share between threads.
class RecordingSink final : public ReaderSink
{
public:
    void setLabelText(const QString &label, const QString &text) override { add(u"label "_qs + label + u'=' + text); }
    void setEditText(const QString &edit, const QString &text) override
    {
        add(u"text "_qs + edit + u'=' + text);
        // add has already released the mutex, and QMutex is not recursive, so the lock is taken
        // again here rather than held across add.
        QMutexLocker lock(&m_mutex);
        m_texts.insert(edit, text);
    }
    void setEditImage(const QString &edit, int imageIndex) override
    {
        add(u"image "_qs + edit + u'=' + QString::number(imageIndex));
        QMutexLocker lock(&m_mutex);
        m_images.insert(edit, imageIndex);
    }
    void setRadioItem(const QString &group, int itemIndex) override
    {
        add(u"radio "_qs + group + u'=' + QString::number(itemIndex));
    }
    void recalculate(int calcTab) override { add(u"calc "_qs + QString::number(calcTab)); }
    void showMessage(const QString &text) override { add(u"message "_qs + text); }

    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    QStringList events(QStringView kind) const
    {
        // Filters a copy of the log, so no lock is held while filtering; the kind must be followed
        // by a space, so "calc" picks "calc 2" but not a line starting "calcx".
        QStringList picked;
        for (const QString &event : events())
            if (event.startsWith(kind.toString() + u' '))
                picked.append(event);
        return picked;
    }
    QString text(const QString &edit) const
    {
        QMutexLocker lock(&m_mutex);
        // An edit that was never set reads "<unset>", which tells it apart from one set to an
        // empty text; image returns -1 in the same case.
        return m_texts.value(edit, QStringLiteral("<unset>"));
    }
    int image(const QString &edit) const
    {
        QMutexLocker lock(&m_mutex);
        return m_images.value(edit, -1);
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_events.clear();
        m_texts.clear();
        m_images.clear();
    }

private:
    void add(const QString &event)
    {
        QMutexLocker lock(&m_mutex);
        m_events.append(event);
    }

    mutable QMutex m_mutex;
    QStringList m_events;
    QHash<QString, QString> m_texts;
    QHash<QString, int> m_images;
};

