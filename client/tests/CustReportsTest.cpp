// The custom cost reports over the stand-in server: the figures and footers
// of both windows, the actions each row allows, the section editors (the
// "<>" choice, a parent, one transaction for a section and its values) and
// the parent picker that keeps a section from becoming its own ancestor.

#include "RefServerFake.h"

#include "DataTree.h"
#include "ExecModal.h"
#include "RegistrySettings.h"
#include "frCRepTree.h"
#include "uCR_Cat.h"
#include "uCRepCat_v2.h"
#include "uCRepCtgSelector.h"
#include "uCust_DDD.h"
#include "uCust_V2.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QTreeWidget>

using namespace qrt;
using namespace qrt::client;
using qrt::test::FakeServer;
using qrt::test::RefWindowTest;
using qrt::test::Table;

namespace {

const QVariant kNull;

QModelIndex nodeWithId(const TDataTree& tree, int id)
{
    for (const QModelIndex& n : TreeNodes(*tree.treeModel()))
        if (tree.value(n, QStringLiteral("ID")).toInt() == id)
            return n;
    return {};
}

double footer(const TDataTree& tree, const char* field)
{
    return valueAsFloat(tree.footerValue(tree.columnOf(QString::fromLatin1(field))));
}

// A server that also writes down every applied row: provider, kind and the
// row's values by field.
class ApplyingServer : public FakeServer {
public:
    QStringList applied;
    QString refuse; // a provider whose changes fail
    ApplyResult applyUpdates(const QString& provider, const ChangePacket& p, int, const ParamList&) override
    {
        for (const ChangeRow& row : p.rows) {
            QStringList values;
            for (int i = 0; i < p.fields.size(); ++i)
                if (!row.effective(i).toString().isEmpty())
                    values << p.fields[i].name + u'=' + row.effective(i).toString();
            applied << provider + u':' + QString::number(int(row.kind)) + u':' + values.join(u',');
        }
        if (provider == refuse)
            return {1, {{0, QStringLiteral("Не введено значение параметра")}}};
        return {};
    }
};

class CustReportsTest : public RefWindowTest {
protected:
    void SetUp() override
    {
        RefWindowTest::SetUp();
        server.answer = [](const QString& member, QVariantList&) -> QVariant {
            if (member == u"CustRep_RepGetProp")
                return QStringLiteral("Затраты производственного сектора");
            if (member == u"CustRep_CatAdd")
                return 55;
            if (member == u"GetCAName")
                return QStringLiteral("Связист");
            if (member == u"GetAccName")
                return QStringLiteral("Касса");
            return true;
        };
        server.tables[QStringLiteral("dsCRepBsn")]
            = {QString(), QStringLiteral("id_business I;Name S50"), {{101, QStringLiteral("Бизнес")}}};
        server.tables[QStringLiteral("dsFormal")] = {QStringLiteral("@id_Bsn"),
            QStringLiteral("id_FormalDistrib I;Name S50"), {{7, QStringLiteral("Офис")}, {8, QStringLiteral("Цех")}}};
        server.tables[QStringLiteral("dsFunc")]
            = {QStringLiteral("@id_Bsn"), QStringLiteral("id_FuncDistrib I;Name S50"), {{4, QStringLiteral("Сбыт")}}};
        // Sections: A, under it A1 and under that A11; B. A read without a
        // report (a new section's) has no rows.
        server.tables[QStringLiteral("dsCCP")] = {QStringLiteral("@id_Cat;@id_Rep"),
            QStringLiteral("id_Cat I;id_Rep I;Name S255;PID I;F_OperVid S255;F_id_ContrAgent S255;OrdNum I;GrpOper B;"
                           "ExtStr S255;id_FormalDistrib I;id_FuncDistrib I;id_Acc I;isCat B;APlan F"),
            {{3, 2, QStringLiteral("A"), kNull, kNull, QStringLiteral("4102"), kNull, false, QStringLiteral("Аренда"),
                 -7, kNull, 1101, true, 300.0},
                {2, 2, QStringLiteral("A1"), 3, kNull, kNull, kNull, false, kNull, kNull, kNull, kNull, true, kNull},
                {6, 2, QStringLiteral("A11"), 2, kNull, kNull, kNull, false, kNull, kNull, kNull, kNull, true, kNull},
                {4, 2, QStringLiteral("B"), kNull, kNull, kNull, kNull, false, kNull, kNull, kNull, kNull, true,
                    kNull}},
            QStringLiteral("@id_Rep=")};
        server.tables[QStringLiteral("dsCCFlt")] = {QStringLiteral("@id_Cat"),
            QStringLiteral("id_FLT I;id_Cat I;F_OperVid S255;F_id_ContrAgent S255;ExtStr S255"), {}};
    }
    void TearDown() override
    {
        ExecHook<TCRepCat_v2>::hook = nullptr;
        ExecHook<TCR_Cat>::hook = nullptr;
        ExecHook<TCRepCtgSelector>::hook = nullptr;
        RefWindowTest::TearDown();
    }
};

TEST_F(CustReportsTest, CostWindowFiguresFootersAndActions)
{
    server.tables[QStringLiteral("dsCRep")] = {QStringLiteral("@DateFrom;@DateTo;@id_Rep;@V;@id_X"),
        QStringLiteral("ID I;PID I;id_Cat I;Name S255;S_IN F;S_OUT F;APlan F;id_Oper I;OperVid I"),
        {{1, kNull, 5, QStringLiteral("Цех"), 120.0, 500.0, 300.0, kNull, kNull},
            {2, 1, 6, QStringLiteral("Цех 1"), 20.0, 100.0, 50.0, kNull, kNull},
            {3, kNull, -12, QStringLiteral("Особые"), 0.0, 10.0, 0.0, kNull, kNull}}};
    TCust_V2 w;
    w.setReport(2);
    EXPECT_EQ(w.windowTitle(), "Затраты производственного сектора");
    EXPECT_EQ(w.tree->topLevelCount(), 0) << "read only by Перечитать";
    EXPECT_FALSE(w.aUndefined->isEnabled());
    server.take();
    w.Reread();
    QString read;
    for (const QString& c : server.take())
        if (c.startsWith(u"dsCRep("))
            read = c;
    EXPECT_EQ(read.section(u',', 2), "@id_Rep=2,@V=2,@id_X=-1)");

    // Costs to include = costs - compensations, the delta against the plan;
    // the footers add up the top-level rows only.
    const QModelIndex top = nodeWithId(*w.tree, 1);
    EXPECT_DOUBLE_EQ(w.tree->value(top, QStringLiteral("D1")).toDouble(), 380);
    EXPECT_DOUBLE_EQ(w.tree->value(top, QStringLiteral("D_PL")).toDouble(), 80);
    EXPECT_DOUBLE_EQ(footer(*w.tree, "D1"), 380 + 10);
    EXPECT_DOUBLE_EQ(footer(*w.tree, "D_PL"), 80 + 10);
    EXPECT_DOUBLE_EQ(footer(*w.tree, "S_OUT"), 510);
    EXPECT_DOUBLE_EQ(footer(*w.tree, "APlan"), 300);

    // The detail wants a leaf: a section or a special line; the section
    // actions any section, nested ones too.
    struct Case {
        int id;
        bool detail, section;
    };
    for (const Case& c : {Case{1, false, true}, Case{2, true, true}, Case{3, true, false}}) {
        SCOPED_TRACE(c.id);
        w.tree->setCurrent(nodeWithId(*w.tree, c.id));
        EXPECT_EQ(w.aDetail->isEnabled(), c.detail);
        EXPECT_EQ(w.aEditCat->isEnabled(), c.section);
        EXPECT_EQ(w.aAddChild->isEnabled(), c.section);
        EXPECT_EQ(w.aDelCat->isEnabled(), c.section);
    }
    EXPECT_TRUE(w.aUndefined->isEnabled());

    // A re-read stands on the same row again.
    w.tree->setCurrent(nodeWithId(*w.tree, 2));
    w.Reread();
    EXPECT_EQ(w.tree->currentValue(QStringLiteral("ID")).toInt(), 2);

    // "Удалить" names the section; a refusal of the database reaches the user
    // and nothing is read again.
    server.answer = [](const QString& member, QVariantList&) -> QVariant {
        if (member == u"CustRep_CatDel")
            throw UserError(QStringLiteral("Раздел \"Цех 1\" содержит вложенные разделы и не может быть удален"));
        return true;
    };
    server.take();
    w.aDelCat->trigger();
    EXPECT_EQ(boxes.value(0), "Подтвердите удаление|Удалить раздел \"Цех 1\"?");
    EXPECT_EQ(server.take(), QStringList{"CustRep_CatDel(6)"});
    EXPECT_EQ(errors, QStringList{"Раздел \"Цех 1\" содержит вложенные разделы и не может быть удален"});
}

TEST_F(CustReportsTest, PaymentsFooterAddsThePaymentsOfSections)
{
    server.tables[QStringLiteral("dsCRep")] = {QStringLiteral("@DateFrom;@DateTo;@id_Rep"),
        QStringLiteral("ID I;PID I;id_Cat I;LS S255;SRub F;RateCB F;S_USD F;DateCreate DT;id_Oper I;OperVid I"),
        {{1, kNull, 5, QStringLiteral("Платежи"), 100.0, kNull, 3.0, kNull, kNull, kNull},
            {2, 1, 5, QStringLiteral("Связист"), 100.0, 33.3333, 3.0, QDateTime(QDate(2026, 3, 5), QTime(10, 0)), 77,
                2},
            {3, 1, 9, QStringLiteral("Вложенный"), 0.0, kNull, 0.0, kNull, kNull, kNull},
            {4, kNull, -13, QStringLiteral("Не вошедшие операции"), 50.0, kNull, 1.0, kNull, kNull, kNull},
            {5, 4, -13, QStringLiteral("Арендодатель"), 50.0, 50.0, 1.0, kNull, 78, 2},
            {6, 1, 0, QStringLiteral("Без раздела"), 7.0, kNull, 7.0, kNull, 79, 2}}};
    TCust_DDD w;
    w.setReport(1);
    w.Reread();
    EXPECT_DOUBLE_EQ(footer(*w.tree, "SRub"), 100);
    EXPECT_DOUBLE_EQ(footer(*w.tree, "S_USD"), 3);
    EXPECT_EQ(w.tree->value(nodeWithId(*w.tree, 2), QStringLiteral("X_DS")).toString(), "05.03.2026");
    struct Case {
        int id;
        bool section, oper;
    };
    // Only a top-level section is edited here; a nested one and the rest line are not.
    for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{3, false, false}, Case{4, false, false}}) {
        SCOPED_TRACE(c.id);
        w.tree->setCurrent(nodeWithId(*w.tree, c.id));
        EXPECT_EQ(w.aEditCat->isEnabled(), c.section);
        EXPECT_EQ(w.aDelCat->isEnabled(), c.section);
        EXPECT_EQ(w.aOpenOper->isEnabled(), c.oper);
    }
}

TEST_F(CustReportsTest, CostSectionEditorKeepsTheNotEqualChoice)
{
    // Stored -7 opens as "<>" Офис; the account's and counterparty's names shown.
    TCRepCat_v2 dialog(3, 2, true, -1, nullptr);
    EXPECT_EQ(dialog.cbFormalSign->currentText(), "<>");
    EXPECT_EQ(dialog.lcFormal->currentData().toInt(), 7);
    EXPECT_EQ(dialog.cbFuncSign->currentText(), "=");
    EXPECT_FALSE(dialog.lcFunc->currentData().isValid());
    EXPECT_EQ(dialog.edAcc->text(), "Касса");
    EXPECT_EQ(dialog.edCA->text(), "Связист");
    EXPECT_EQ(dialog.edExtStr->text(), "Аренда");
    // Saved with "=": 7; no functional distribution stays none.
    dialog.cbFormalSign->setCurrentIndex(0);
    EXPECT_EQ(dialog.Save(), 3);
    ASSERT_TRUE(dialog.cdsCCP.locate(QStringLiteral("id_Cat"), 3));
    EXPECT_EQ(dialog.cdsCCP.value(u"id_FormalDistrib").toInt(), 7);
    EXPECT_TRUE(isNullish(dialog.cdsCCP.value(u"id_FuncDistrib")));
    EXPECT_EQ(dialog.cdsCCP.asString(u"F_id_ContrAgent"), "4102");

    // A new section under a parent shows it and is made under it; the
    // caller learns its id.
    ExecHook<TCRepCat_v2>::hook = [](TCRepCat_v2& d) {
        EXPECT_EQ(d.edParent->text(), "A");
        d.edName->setText(QStringLiteral("Новый"));
        d.cbFuncSign->setCurrentIndex(1);
        d.lcFunc->setCurrentIndex(1);
        return int(QDialog::Accepted);
    };
    server.take();
    int id = -1;
    EXPECT_TRUE(EditCustRepCat_v2(id, 2, true, 3));
    EXPECT_EQ(id, 55);
    EXPECT_TRUE(server.take().contains("CustRep_CatAdd(2,Новый,3,,,-4,0,true,0,)"));
}

TEST_F(CustReportsTest, PaymentsSectionAndItsValuesInOneTransaction)
{
    ApplyingServer applying;
    applying.tables = server.tables;
    applying.answer = server.answer;
    SetServerAccess(&applying);
    const auto typeValues = [](TCR_Cat& d, QStringList values) {
        d.edName->setText(QStringLiteral("Связь"));
        for (const QString& v : values) {
            d.cdsCCFlt.append();
            d.cdsCCFlt.setValue(u"ExtStr", v);
            d.cdsCCFlt.post();
        }
    };
    ExecHook<TCR_Cat>::hook = [&](TCR_Cat& d) {
        typeValues(
            d, {QStringLiteral("Телефон"), QStringLiteral(" "), QStringLiteral("Интернет"), QStringLiteral("Почта")});
        return int(QDialog::Accepted);
    };
    int id = -1;
    EXPECT_TRUE(EditCustRepCat(id, 1));
    EXPECT_EQ(id, -1) << "the caller's id stays";
    EXPECT_EQ(applying.take().filter(QRegularExpression(QStringLiteral("^(BeginTruns|CustRep|CommitTrans|Rollback)"))),
        QStringList({"BeginTruns()", "CustRep_CatAdd(1,Связь,,,,,,true,,)", "CommitTrans()"}));
    // The three values (a blank row is none) under the new section's id.
    EXPECT_EQ(applying.applied,
        QStringList({"dsCCFlt:2:id_Cat=55,ExtStr=Телефон", "dsCCFlt:2:id_Cat=55,ExtStr=Интернет",
            "dsCCFlt:2:id_Cat=55,ExtStr=Почта"}));

    // A value refused: the transaction is rolled back and the user told.
    applying.refuse = QStringLiteral("dsCCFlt");
    applying.take();
    EXPECT_THROW(
        {
            try {
                EditCustRepCat(id, 1);
            } catch (const UserError& e) {
                EXPECT_EQ(e.text(), "Ошибка при сохранении\nНе введено значение параметра");
                throw;
            }
        },
        UserError);
    EXPECT_TRUE(applying.take().contains("RollbackTrans()"));

    // An empty name keeps the dialog open.
    ExecHook<TCR_Cat>::hook = [&](TCR_Cat& d) {
        d.edName->setText(QStringLiteral("  "));
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == u"OK")
                b->click();
        EXPECT_FALSE(d.result() == QDialog::Accepted);
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(EditCustRepCat(id, 1));
    EXPECT_EQ(boxes, QStringList{"Введены не все данные|Не введено название"});
    SetServerAccess(&server);
}

TEST_F(CustReportsTest, ParentPickerKeepsASectionFromItsOwnBranch)
{
    // Editing A1 (2) under A (3): A1, A11 and the current parent are greyed
    // and cannot be chosen; B can.
    ExecHook<TCRepCtgSelector>::hook = [](TCRepCtgSelector& d) {
        TfCRepTree* f = d.fCRepTree1;
        struct Case {
            int id;
            bool choosable;
        };
        for (const Case& c : {Case{2, false}, Case{6, false}, Case{3, false}, Case{4, true}}) {
            SCOPED_TRACE(c.id);
            QTreeWidgetItem* item = f->findNode(c.id);
            EXPECT_NE(item, nullptr);
            f->tree()->setCurrentItem(item);
            EXPECT_EQ(d.okButton()->isEnabled(), c.choosable);
            EXPECT_EQ(item->foreground(0).color() == QColor(Qt::gray), !c.choosable);
        }
        EXPECT_TRUE(TfCRepTree::nodeOf(f->findNode(6)).Excluded);
        EXPECT_EQ(TfCRepTree::nodeOf(f->findNode(3)).ChildCount, 1);
        EXPECT_TRUE(f->aDelete->isEnabled()) << "B has no subsection";
        return int(QDialog::Accepted);
    };
    QVariant id = 3;
    QString name = QStringLiteral("A");
    EXPECT_TRUE(SelectCRepCtg(2, id, name, 2));
    EXPECT_EQ(id.toInt(), 4);
    EXPECT_EQ(name, "B");

    // "Отцепить": no parent.
    ExecHook<TCRepCtgSelector>::hook = [](TCRepCtgSelector&) { return int(TPickerDialog::Cleared); };
    EXPECT_TRUE(SelectCRepCtg(2, id, name, 2));
    EXPECT_TRUE(isNullish(id));
    EXPECT_TRUE(name.isEmpty());
    ExecHook<TCRepCtgSelector>::hook = [](TCRepCtgSelector&) { return int(QDialog::Rejected); };
    id = 3;
    EXPECT_FALSE(SelectCRepCtg(2, id, name, 2));
    EXPECT_EQ(id.toInt(), 3);
}

// Pictures as nodes are added: none for a line that is no section, an open
// folder for an expanded section, else a closed one; the selected node is
// bold only while it has the focus.
TEST_F(CustReportsTest, SectionTreePicturesAndTheFocusedNode)
{
    struct Case {
        QVariant id;
        bool expanded;
        int picture;
    };
    for (const Case& c :
        {Case{kNull, false, 0}, Case{-13, true, 0}, Case{0, false, 4}, Case{7, false, 4}, Case{7, true, 5}}) {
        TCRepNode node;
        node.id = c.id;
        EXPECT_EQ(CRepNodePicture(node, c.expanded), c.picture) << c.id.toString().toStdString() << c.expanded;
    }

    TfCRepTree frame;
    frame.LoadSectionTree(6, 2);
    for (int id : {3, 2, 6, 4}) {
        QTreeWidgetItem* item = frame.findNode(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->icon(0).cacheKey(), CRepNodeIcon(4).cacheKey()) << id;
    }
    const QModelIndex selected = frame.tree()->currentIndex();
    ASSERT_TRUE(selected.isValid());
    auto* delegate = dynamic_cast<TCRepNodeDelegate*>(frame.tree()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const struct {
        QStyle::State state;
        bool bold;
    } states[] = {{QStyle::State_Selected | QStyle::State_HasFocus, true}, {QStyle::State_Selected, false},
        {QStyle::State_HasFocus, false}};
    for (const auto& s : states) {
        QStyleOptionViewItem option;
        option.state = s.state;
        delegate->initStyleOption(&option, selected);
        EXPECT_EQ(option.font.bold(), s.bold) << int(s.state);
    }
}

// The trees keep their column layout: the cost reports 2 to 4 one between
// them, the payments report its own.
TEST_F(CustReportsTest, ReportTreesKeepTheirLayout)
{
    {
        TCust_V2 cost;
        cost.setReport(2);
        cost.tree->view()->header()->resizeSection(2, 177);
        TCust_DDD payments;
        payments.tree->view()->header()->resizeSection(2, 133);
    }
    const QString root = QString::fromLatin1(kRegRoot);
    EXPECT_TRUE(RegKey(root + QStringLiteral("qTCust_V2-1")).hasValue(QStringLiteral("Header")));
    EXPECT_TRUE(RegKey(root + QStringLiteral("qTCust_DDD")).hasValue(QStringLiteral("Header")));
    TCust_V2 other;
    other.setReport(4);
    EXPECT_EQ(other.tree->view()->header()->sectionSize(2), 177);
    TCust_DDD payments;
    EXPECT_EQ(payments.tree->view()->header()->sectionSize(2), 133);
}

} // namespace
