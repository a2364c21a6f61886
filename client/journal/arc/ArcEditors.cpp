#include "ArcEditors.h"

#include "UserError.h"

namespace qrt::client {

bool OpenOperEditor(int kind, QWidget* /*owner*/, const ArcOpenRequest& /*request*/)
{
    switch (kind) {
    case 0:
    case 1:
    case 201:
    case 2:
    case 4:
    case 101:
    case 102:
    case -1:
        throw UserError(QStringLiteral("Редактор операций этого вида недоступен"));
    default:
        return false;
    }
}

void ShowOperChanges(QWidget* /*owner*/, int /*operId*/)
{
    throw UserError(QStringLiteral("Изменения операции недоступны"));
}

} // namespace qrt::client
