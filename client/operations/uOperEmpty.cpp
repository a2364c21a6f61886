/*
 * Sets up the shared editor window for the empty operation by handing it a filled traits record
 * and a new frame.
 */
#include "uOperEmpty.h"

#include "frOperEmpty.h"

namespace qrt::client {

namespace {

// The visa of an empty operation.
constexpr int kEmptyVisaRight = 5;

OperWindowTraits emptyTraits()
{
    OperWindowTraits t;
    t.className = QStringLiteral("TOperEmpty");
    t.designCaption = QStringLiteral("Пустая");
    t.newCaption = QStringLiteral("Создание пустой операции");
    t.existingCaption = QStringLiteral("Пустая операция №");
    t.copyIsNew = false;
    t.visaRight = kEmptyVisaRight;
    t.keepsPosition = false;
    t.hasMarkButton = true;
    return t;
}

} // namespace

TOperEmpty::TOperEmpty()
    : TOperEmpty(new TfOperEmpty)
{
}

// Taking the frame as a parameter lets one pointer reach both base arguments and fOperEmpty1.
TOperEmpty::TOperEmpty(TfOperEmpty* frame)
    : TOperEditorWindow(emptyTraits(), frame, frame)
    , fOperEmpty1(frame)
{
    resize(560, 520);
}

} // namespace qrt::client
