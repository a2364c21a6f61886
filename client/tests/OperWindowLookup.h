#pragma once

// Finding and opening the empty-operation editor in tests, with or without
// the real servers.

#include "uFormApi_Oper.h"
#include "uOperEmpty.h"

#include <QApplication>

namespace qrt::test {

using namespace qrt::client;

// The editor window of a class on the screen, if one is open.
template <class Editor> Editor* shownEditorOf()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<Editor*>(w); e && e->isVisible())
            return e;
    return nullptr;
}

// The empty-operation editor on the screen, if one is open.
inline TOperEmpty* shownEmptyEditor()
{
    return shownEditorOf<TOperEmpty>();
}

// Opens the empty-operation editor through its opener; the window shown, if any.
inline TOperEmpty* openEmpty(QObject* owner, int id, bool copy = false, bool toDelete = false)
{
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = id;
    p.IsCopy = copy;
    p.IsDelete = toDelete;
    ShowOperEmpty(owner, p);
    return shownEmptyEditor();
}

} // namespace qrt::test
