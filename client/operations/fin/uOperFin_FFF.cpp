/*
 * Hosts the opening-balance frame in the shared editor window, using its own visa right and a mark
 * button, and ties the window to the main one. Approval relies on the base class; the code here
 * just hides the visa button once a visa exists.
 */
#include "uOperFin_FFF.h"

#include "Rights.h"
#include "WindowHost.h"
#include "frOperFin_FFF.h"

#include <QPushButton>

namespace qrt::client {

namespace {

constexpr int kFinOpeningVisaRight = 23;

OperWindowTraits finOpeningTraits()
{
    OperWindowTraits t;
    t.className = QStringLiteral("TOperFin_FFF");
    t.designCaption = QStringLiteral("Ввод финансовых остатков");
    t.newCaption = QStringLiteral("Создание финансовой операции");
    t.existingCaption = QStringLiteral("Финансовая операция №");
    t.editRight = Right::MoneyOperations;
    t.visaRight = kFinOpeningVisaRight;
    t.positionPrefix = QStringLiteral("q");
    t.hasMarkButton = true;
    return t;
}

} // namespace

TOperFin_FFF::TOperFin_FFF()
    : TOperFin_FFF(new TfOperFin_FFF)
{
}

TOperFin_FFF::TOperFin_FFF(TfOperFin_FFF* frame)
    : TOperEditorWindow(finOpeningTraits(), frame, frame)
    , fOperFin_FFF1(frame)
{
    // Kept above the main window, without a task-bar entry of its own.
    if (QWidget* main = WindowHost::mainWindow())
        setParent(main, windowFlags() | Qt::Window);
    resize(520, 420);
}

void TOperFin_FFF::applyVisaState(bool hasVisa)
{
    if (hasVisa)
        btnVisa->hide();
}

} // namespace qrt::client
