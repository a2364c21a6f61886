#pragma once

// Finding and opening the empty-operation editor in tests, with or without
// the real servers.

#include "uFormApi_Oper.h"
#include "uOperEmpty.h"

#include <QApplication>

namespace qrt::test {

using namespace qrt::client;

// The empty-operation editor on the screen, if one is open.
inline TOperEmpty* shownEmptyEditor()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TOperEmpty*>(w); e && e->isVisible())
            return e;
    return nullptr;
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
