/*
 * Binds the shared distribution list to the functional provider, key, server calls and export
 * title; the list's behaviour comes from TfDistribDict.
 */
#include "frFuncDict.h"

namespace qrt::client {

TfFuncDict::TfFuncDict(QWidget* parent, bool withSelector)
    : TfDistribDict(parent,
        DistribDictKind{QStringLiteral("dsFunc"), QStringLiteral("id_FuncDistrib"), QStringLiteral("OP_FuncDistribAdd"),
            QStringLiteral("OP_FuncDistribEdit"), QStringLiteral("OP_FuncDistribDel"),
            QStringLiteral("Функциональные распределения бизнеса ")},
        withSelector)
{
    setObjectName(QStringLiteral("TfFuncDict"));
}

} // namespace qrt::client
