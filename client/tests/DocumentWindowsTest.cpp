// The document windows on a stand-in server: the number dialog's rounding of
// the typed text and the VAT page's bounds, one default per list of an
// organisation, the organisation list's business and filter, and the
// documents window's parameters and deletions.

#include "RefServerFake.h"

#include "Clock.h"
#include "DataGrid.h"
#include "DataSetModel.h"
#include "DetailPage.h"
#include "ExecModal.h"
#include "frDocOrg.h"
#include "uBankData.h"
#include "uDocList.h"
#include "uDocOrg.h"
#include "uFrmInputBoxDigit_Def.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;
using qrt::test::RefWindowTest;
using qrt::test::Table;

namespace {

// What the number dialog gives for a typed text: the stored text of the
// rounded number, or the message that kept the dialog open.
QString typedNumber(const QString& typed, bool vatBounds, QStringList& boxes)
{
    QString shown;
    // The hook runs in place of the modal loop and its return value is the dialog's outcome. A
    // refused OK leaves result() short of Accepted, so InputNumberDef then returns false.
    ExecHook<TFrmInputBoxDigit_Def>::hook = [&](TFrmInputBoxDigit_Def& dlg) {
        dlg.RxCalcEdit1->setText(typed);
        dlg.btnOk->click();
        return dlg.result();
    };
    bool isDefault = false;
    QVariant value = 0;
    // The list belongs to the caller and is filled by its message handler. Emptying it here keeps
    // one case's refusal out of the next case's result.
    boxes.clear();
    const bool ok = InputNumberDef(nullptr, QStringLiteral("НДС"), QStringLiteral("Значение"), isDefault, value,
        vatBounds ? TFrmInputBoxDigit_Def::Check(CheckVATRate) : TFrmInputBoxDigit_Def::Check());
    // The hook is static and holds references to this call's arguments, so it must not outlive the
    // call.
    ExecHook<TFrmInputBoxDigit_Def>::hook = {};
    if (!ok)
        return boxes.join(u'/');
    // On success the dialog has replaced the integer 0 with a Decimal, and its plain text shows
    // the digits kept: "18,5" gives 18.5, not 18.50.
    return PlainDecimalText(value.value<Decimal>());
}

// Halves round away from zero on the typed digits. As a binary double 1.005 lies just under the
// half and would give 1.00, while the text gives 1.01; -0,125 likewise gives -0.13.
TEST(DocValueDialogs, TypedNumberRoundedAsTextAndVATBounds)
{
    struct Case {
        const char* typed;
        bool vat;
        const char* result;
    };
    // The bounds apply to the rounded number: 99,994 becomes 99.99 and passes, 99,995 becomes
    // 100.00 and is refused. Comma and point are both accepted as the separator. Empty text is not
    // taken as 0 but gets a message of its own, even with the VAT check on.
    const Case cases[] = {
        {"18,125", true, "18.13"},
        {"18.125", true, "18.13"},
        {"18,5", true, "18.5"},
        {"1,005", true, "1.01"},
        {"0", true, "0"},
        {"99,994", true, "99.99"},
        {"99,995", true, "Неверное значение|Ставка НДС должна быть от 0 до 99,99"},
        {"100", true, "Неверное значение|Ставка НДС должна быть от 0 до 99,99"},
        {"-0,125", true, "Неверное значение|Ставка НДС должна быть от 0 до 99,99"},
        {"-0,125", false, "-0.13"},
        {"2,675", false, "2.68"},
        {"", true, "Не введены данные|Не введено число"},
    };
    QStringList boxes;
    // One handler serves the whole table. It answers Ok at once, so a refusal cannot block the
    // run, and stores caption and text in the form the table expects.
    DialogService::setHandler([&](const DialogRequest& r) {
        boxes << r.caption + u'|' + r.text;
        return QMessageBox::Ok;
    });
    for (const Case& c : cases)
        EXPECT_EQ(typedNumber(QString::fromUtf8(c.typed), c.vat, boxes), QString::fromUtf8(c.result)) << c.typed;
    // The handler refers to the local list of boxes and has to go before that list does.
    DialogService::setHandler({});
}

// Keys typed into the calculator reach the same rounding.
TEST(DocValueDialogs, KeypadTypingRoundsTheDisplay)
{
    ExecHook<TFrmInputBoxDigit_Def>::hook = [](TFrmInputBoxDigit_Def& dlg) {
        EXPECT_EQ(dlg.RxCalcEdit1->text(), "7,5") << "the stored rate shown";
        EXPECT_TRUE(dlg.cbDef->isChecked());
        // C comes first because the field opens with the stored 7,5. The keys then spell 18.125,
        // with a point where the display uses a comma.
        for (const char* key : {"C", "1", "8", ".", "1", "2", "5"})
            dlg.dxCalculator->press(QString::fromLatin1(key));
        dlg.cbDef->setChecked(false);
        dlg.btnOk->click();
        return dlg.result();
    };
    // Both variables carry values in and out: the dialog opens with the box ticked and 7.5 shown,
    // and hands back the unticked box and the new number.
    bool isDefault = true;
    QVariant value = QStringLiteral("7.5");
    ASSERT_TRUE(InputNumberDef(nullptr, {}, {}, isDefault, value));
    ExecHook<TFrmInputBoxDigit_Def>::hook = {};
    // Decimal(1813, 2) is 1813 with two decimals, that is 18.13, rounded from the keyed 18.125.
    EXPECT_EQ(value.value<Decimal>(), Decimal(1813, 2));
    EXPECT_FALSE(isDefault);
}

class DocOrgWindows : public RefWindowTest {
protected:
    void SetUp() override
    {
        RefWindowTest::SetUp();
        // The table names its parameter, then its columns, then the rows in column order. The two
        // names differ in their first letters, so a short filter can tell them apart.
        server.tables[QStringLiteral("dsDocOrg")]
            = Table{QStringLiteral("@id_business"), QStringLiteral("id_Doc_Org AI;OrgName S255;DefOrg B"),
                {{1, QStringLiteral("ООО Ромашка"), true}, {2, QStringLiteral("ЗАО Лютик"), false}}};
    }
};

// The first bank is the default; a later one marked default takes the mark
// from the others, on a new row and on an edited one alike.
TEST_F(DocOrgWindows, OneDefaultBankPerList)
{
    ClientDataSet banks;
    banks.createDataSet({*FieldDef::fromNotation(u"id_Doc_OrgBank AI"), *FieldDef::fromNotation(u"id_Doc_Org I"),
        *FieldDef::fromNotation(u"Bank S255"), *FieldDef::fromNotation(u"BIK S9"), *FieldDef::fromNotation(u"Acc S255"),
        *FieldDef::fromNotation(u"CorAcc S255"), *FieldDef::fromNotation(u"DefBank B")});
    TDetailPage* page = MakeBankPage(&banks, nullptr);
    // The page has no parent widget, so the test owns it. Declared after the data set, it is
    // destroyed before the data set it works on.
    const std::unique_ptr<TDetailPage> owner(page);
    QList<bool> presets;
    bool markDefault = false;
    QString name;
    // The box is read before it is overwritten, so presets holds what the page offered. Name and
    // mark are captured by reference, which lets the test change them between calls without a new
    // hook.
    ExecHook<TBankData>::hook = [&](TBankData& dlg) {
        presets << dlg.cbDef->isChecked();
        dlg.edBank->setText(name);
        dlg.cbDef->setChecked(markDefault);
        return int(QDialog::Accepted);
    };
    // Marked names are joined, so two defaults at once would show as "A,B" and fail the
    // comparison.
    const auto defaults = [&] {
        QStringList marked;
        for (int r = 0; r < banks.recordCount(); ++r)
            if (banks.recordAt(r).asBoolean(u"DefBank"))
                marked << banks.recordAt(r).asString(u"Bank");
        return marked.join(u',');
    };

    name = QStringLiteral("Первый");
    markDefault = true;
    page->newRow();
    name = QStringLiteral("Второй");
    markDefault = false;
    page->newRow();
    // The empty list offers the first bank as default; with one default present the second bank is
    // offered without the mark.
    EXPECT_EQ(presets, (QList<bool>{true, false}));
    EXPECT_EQ(defaults(), "Первый");

    name = QStringLiteral("Третий");
    markDefault = true;
    page->newRow();
    EXPECT_EQ(defaults(), "Третий");

    // markDefault is still true from the step before, so this edit moves the mark from the third
    // bank to the second.
    banks.setRecNo(2);
    name = QStringLiteral("Второй");
    page->editRow();
    EXPECT_EQ(defaults(), "Второй");
    EXPECT_EQ(banks.asString(u"Bank"), "Второй") << "the edited row stays current";
    ExecHook<TBankData>::hook = {};

    // The question is answered with No, so the text is checked and all three rows must remain.
    answerYes = false;
    page->deleteRow();
    EXPECT_EQ(boxes.takeLast(), "Подтвердите удаление|Удалить банк \"Второй\"?");
    EXPECT_EQ(banks.recordCount(), 3);
}

// "Добавить" waits for a business; a filter typed in lower case is shown in
// upper case and still finds the name.
TEST_F(DocOrgWindows, ListNeedsABusinessAndFiltersInUpperCase)
{
    TfDocOrg list(nullptr, DocOrgUse::Picking);
    // Zero stands for no business: the data set stays closed and no call reaches the server.
    list.SetBusiness(0);
    EXPECT_FALSE(list.aAdd->isEnabled());
    EXPECT_FALSE(list.dataSet()->isActive()) << "nothing read without a business";
    EXPECT_TRUE(server.take().isEmpty());

    list.SetBusiness(1);
    EXPECT_TRUE(list.aAdd->isEnabled());
    EXPECT_TRUE(list.aEdit->isEnabled());
    // take() also empties the log, so this is exactly the one read made by SetBusiness(1).
    EXPECT_EQ(server.take(), QStringList{"dsDocOrg(@id_business=1)"});
    QLineEdit* filter = list.nameFilterEdit();
    filter->setText(QStringLiteral("ром"));
    // Qt emits textEdited only for typing by the user, not for setText, so the test emits it
    // itself.
    emit filter->textEdited(filter->text());
    EXPECT_EQ(filter->text(), "РОМ");
    EXPECT_EQ(list.dataSet()->recordCount(), 1);
    EXPECT_EQ(list.dataSet()->asString(u"OrgName"), "ООО Ромашка");
}

class DocListWindow : public RefWindowTest {
protected:
    void SetUp() override
    {
        RefWindowTest::SetUp();
        // The period's end date comes from the clock, so a fixed day makes the expected @DateTo
        // certain.
        Clock::setFixedNow(QDateTime(QDate(2026, 3, 31), QTime(12, 0)));
        // Two rows share the ID 11 under different kinds, so a document is identified by kind and
        // ID together.
        server.tables[QStringLiteral("dsDocByOper")] = Table{
            QStringLiteral("@DateFrom;@DateTo;@id_Oper;@Doc_Account;@Doc_ActCL;@Doc_AF;@Doc_FinalAct;@Doc_Invoice;"
                           "@Doc_Pay_In;@Doc_Warrant;@Doc_WBill;@Doc_WHOrd;@Doc_UPD;@id_business"),
            QStringLiteral("Type I;DocName S255;ID I;Doc_Date DT;OrgName S255;ExtInfo S1000;id_Oper I;Doc_Num S50"),
            {{1, QStringLiteral("Счет"), 11, QDateTime(QDate(2026, 3, 2), QTime(0, 0)), QStringLiteral("ООО Ромашка"),
                 QString(), 5, QStringLiteral("17")},
                {10, QStringLiteral("Универсальный передаточный документ"), 11,
                    QDateTime(QDate(2026, 3, 3), QTime(0, 0)), QStringLiteral("ЗАО Лютик"), QString(), 5,
                    QStringLiteral("18")},
                {5, QStringLiteral("Накладная"), 12, QDateTime(QDate(2026, 3, 4), QTime(0, 0)),
                    QStringLiteral("ООО Ромашка"), QString(), 6, QString()}}};
    }
    void TearDown() override
    {
        // The fixed time is static and would otherwise reach later tests.
        Clock::setFixedNow(QDateTime());
        RefWindowTest::TearDown();
    }

    // The parameters of the last read, as "name=value".
    QStringList lastRead()
    {
        const QStringList calls = server.take();
        const QString last = calls.isEmpty() ? QString() : calls.last();
        // Cuts the text between the brackets and splits it at the commas: "f(@a=1,@b=)" gives
        // "@a=1" and "@b=".
        return last.mid(last.indexOf(u'(') + 1).chopped(1).split(u',');
    }
};

TEST_F(DocListWindow, ParametersByOperationByPeriodAndByKind)
{
    TDocList list;
    list.Init(5, QVariant());
    // isVisible() would be false for any child of a window that is not shown, so the test asks
    // isHidden() instead.
    EXPECT_TRUE(list.pnDates->isHidden());
    EXPECT_TRUE(list.bsnSelector()->isHidden());
    QStringList p = lastRead();
    // By operation the kind flags are on, while dates and business go out empty, so they do not
    // narrow the read.
    for (const char* flag : {"@Doc_Account=true", "@Doc_UPD=true", "@Doc_WHOrd=true", "@id_Oper=5",
             "@DateFrom=", "@DateTo=", "@id_business="})
        EXPECT_TRUE(p.contains(QString::fromLatin1(flag))) << flag << " " << p.join(u' ').toStdString();

    TDocList byPeriod;
    byPeriod.Init(QVariant(), 1);
    EXPECT_FALSE(byPeriod.pnDates->isHidden());
    byPeriod.dtFrom->setDate(QDate(2026, 3, 1));
    byPeriod.selectKind(10);
    byPeriod.LoadList();
    p = lastRead();
    EXPECT_TRUE(p.contains("@DateFrom=2026-03-01T00:00:00.000Z")) << p.join(u' ').toStdString();
    // dtTo was left alone and holds the fixed day. The bound is its last millisecond, so documents
    // of that whole day are included.
    EXPECT_TRUE(p.contains("@DateTo=2026-03-31T23:59:59.999Z")) << p.join(u' ').toStdString();
    EXPECT_TRUE(p.contains("@id_business=1"));
    EXPECT_TRUE(p.contains("@Doc_UPD=true"));
    EXPECT_EQ(p.filter("=true").size(), 1) << "kind 10 alone: " << p.join(u' ').toStdString();
}

// Several rows go at once; the ones the server keeps are named, and the
// list is read again.
TEST_F(DocListWindow, DeletesSeveralAndNamesTheKeptOnes)
{
    TDocList list;
    list.Init(5, QVariant());
    // Drops the read made by Init, so the later log starts with the deletions.
    server.take();
    // The first argument of DocDel is the kind. A reply of -1 means the document was kept, here
    // for kind 10 alone.
    server.answer = [](const QString& member, QVariantList& args) {
        return QVariant(member == "DocDel" && args.value(0).toInt() == 10 ? -1 : 1);
    };
    for (int row = 0; row < 3; ++row)
        list.grid()->model()->setMarked(row, true);
    list.aDelete->trigger();
    EXPECT_EQ(boxes, QStringList{"Подтвердите удаление|Удалить 3 документов?"});
    const QStringList calls = server.take();
    // One call per marked row, as kind and ID in row order; the refusal of the second does not
    // stop the third.
    EXPECT_EQ(calls.filter("DocDel"), (QStringList{"DocDel(1,11)", "DocDel(10,11)", "DocDel(5,12)"}));
    EXPECT_TRUE(calls.last().startsWith("dsDocByOper(")) << "read again";
    EXPECT_EQ(errors, QStringList{"Не удалены документы:\nУниверсальный передаточный документ № 18 от 03.03.2026"});

    // A kind without its editor yet says so.
    errors.clear();
    list.aEdit->trigger();
    EXPECT_EQ(errors, QStringList{"Редактор документов вида «Счет» пока недоступен"});
}

} // namespace
