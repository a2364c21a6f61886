/*
 * Puts the chosen-objects frame behind a small interface, so that windows elsewhere can embed the
 * list without including the frame's class. MakeObjList creates the adapter together with the
 * frame; the caller owns the adapter, while the frame belongs to the given parent.
 */
#include "ObjListFace.h"

#include "DataGrid.h"
#include "frObjList.h"

#include <QPointer>

namespace qrt::client {

namespace {

class ObjListFace : public TObjListFace {
public:
    explicit ObjListFace(QWidget* parent)
        : m_list(new TfObjList(parent))
    {
        m_list->setObjectName(QStringLiteral("fObjList1"));
    }
    QWidget* frame() const override { return m_list; }
    void InitObjList(ObjKinds kinds, const QVariant& business, int maxRows, bool remember) override
    {
        m_list->InitObjList(kinds, business, maxRows, remember);
    }
    void AddObjsFromParamBlnc(const TParamBlnc& filter) override { m_list->AddObjsFromParamBlnc(filter); }
    void AddObj(int kind, int id) override { m_list->AddObj(kind, id); }
    QVariant GetObjIDList(int kind) const override { return m_list->GetObjIDList(kind); }
    int GetObjCount() const override { return m_list->GetObjCount(); }
    void SaveObjList() override { m_list->SaveObjList(); }
    void LoadObjList() override { m_list->LoadObjList(); }
    void focusList() override
    {
        if (m_list->grid())
            m_list->grid()->setFocus();
    }

private:
    // Becomes null by itself when the parent deletes the frame first. Apart from frame(), the
    // calls go straight through this pointer, so they need the frame alive.
    QPointer<TfObjList> m_list;
};

} // namespace

std::unique_ptr<TObjListFace> MakeObjList(QWidget* parent)
{
    return std::make_unique<ObjListFace>(parent);
}

} // namespace qrt::client
