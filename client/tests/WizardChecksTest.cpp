// The checks of the return and stock transfer wizards in their order, each
// failure with its box; the arithmetic of a return: the returned sum of a
// line, the currency factor and the revaluation of the stock left.

#include "DialogService.h"
#include "SelectedObj.h"
#include "frWizBackFromCA.h"
#include "frWizBackToCA.h"
#include "uWizReplaceWare.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace qrt::client {
namespace {

// Exercises the wizards' checks and return arithmetic in memory, with no server. The fixture
// replaces the dialog handler with one that records each box as caption and text and answers No,
// so nothing waits for a user. Tests clear boxes before a check and compare the joined text
// afterwards, which shows both which check stopped the run and that no second box followed. The
// arithmetic is tested through free functions with figures that can be followed by hand.
class WizardChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes << r.caption + " | " + r.text;
            return QMessageBox::No;
        });
    }
    // The handler captures this fixture, so it must be removed before the fixture is destroyed, or
    // a later dialog would call into a dead object.
    void TearDown() override { DialogService::setHandler({}); }

    QStringList boxes;
};

// Values go in by position and must follow the dataset's field order. The price is fixed at 10, so
// the sum is amount x 10; the last value is the quantity to return.
void addLine(ClientDataSet* lines, const char* name, double amount, double back)
{
    lines->appendRecord(
        {1, QString::fromUtf8(name), QVariant(), QStringLiteral("шт"), amount, 10.0, amount * 10, {}, 1.0, back});
}

TEST_F(WizardChecks, ReturnChecksStopAtTheFirstFailure)
{
    struct Case {
        const char* name;
        bool toSupplier;
        // Read for supplier returns only; the customer branch ignores it.
        bool withRepr;
        std::function<void(ClientDataSet*)> lines;
        QString box; // empty: the check passes
        int currentRow = -1; // the failing line, -1 for a failure of no line
    };
    // Captures by value because the returned function runs after the parameters are gone. The
    // shipped quantities are fixed at 5 and 3, so 5.5 on the first line is too much while 5 and 3
    // are just allowed.
    const auto twoLines = [](double firstBack, double secondBack) {
        return [=](ClientDataSet* d) {
            addLine(d, "Сахар", 5, firstBack);
            addLine(d, "Рис", 3, secondBack);
        };
    };
    const QString data = QStringLiteral("Ошибка в данных | ");
    const QList<Case> cases = {
        {"supplier without representative", true, false, twoLines(5, 3),
            QStringLiteral("Введены не все данные | Не введен представитель")},
        {"no lines", true, true, [](ClientDataSet*) {}, data + "Список товаров пуст!"},
        {"zero on the second line", true, true, twoLines(5, 0),
            data + "Возвращаемое количество должно быть больше нуля", 1},
        {"more than shipped", false, false, twoLines(5.5, 3),
            data + "Возвращаемое количество не может превышать количество отгруженного", 0},
        {"negative", false, false, twoLines(5, -1), data + "Возвращаемое количество должно быть больше нуля", 1},
        {"full and part quantities pass", true, true, twoLines(5, 0.5), {}},
        {"customer needs no representative", false, false, twoLines(1, 3), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        bool passed = false;
        ClientDataSet* lines = nullptr;
        // Owns the frame for the whole iteration. The dataset in lines comes from that frame and
        // is still read after the branches, so the frame must not be released inside them.
        std::unique_ptr<TfWizBack> frame;
        if (c.toSupplier) {
            auto* f = new TfWizBackToCA;
            frame.reset(f);
            if (c.withRepr) {
                TSelectedObj repr;
                repr.ObjID = 7;
                repr.ObjName = QStringLiteral("Иванов");
                repr.CAName = QStringLiteral("ООО Поставщик");
                f->setRevaluationRepr(repr);
                // The field shows the counterparty's name, not the representative's.
                EXPECT_EQ(f->edCA->text(), QStringLiteral("ООО Поставщик"));
            }
            lines = f->lines();
            c.lines(lines);
            passed = f->CheckBackToCA();
        } else {
            auto* f = new TfWizBackFromCA;
            frame.reset(f);
            lines = f->lines();
            c.lines(lines);
            passed = f->CheckBackFromCA();
        }
        EXPECT_EQ(passed, c.box.isEmpty());
        EXPECT_EQ(boxes.join(" / "), c.box);
        if (c.currentRow >= 0) {
            EXPECT_EQ(lines->currentRow(), c.currentRow) << "the failing line stays current";
        }
    }
}

TEST_F(WizardChecks, ReturnArithmetic)
{
    // Without an offset currency the price counts, with one the settled share.
    EXPECT_DOUBLE_EQ(BackLineSum(false, 12.5, 999, 4, 2), 25);
    // 90 settled for 4 units is 22.5 each; the price of 12.5 plays no part.
    EXPECT_DOUBLE_EQ(BackLineSum(true, 12.5, 90, 4, 1), 22.5);
    EXPECT_DOUBLE_EQ(BackLineSum(true, 12.5, 90, 0, 1), 0) << "no division by a zero quantity";

    EXPECT_EQ(ReturnRateFactor(true, 0, 0), 1.0) << "the same currency ignores the rates";
    // The first rate divided by the second: 90 / 1. A zero divisor gives no factor instead of an
    // infinite one.
    EXPECT_EQ(ReturnRateFactor(false, 90, 1), 90.0);
    EXPECT_EQ(ReturnRateFactor(false, 90, 0), std::nullopt) << "no business rate: refused";

    struct Case {
        // The average price, the quantity left, the sum returned and the quantity returned. An
        // empty newPrice means the revaluation is refused.
        double price, stock, value, base;
        std::optional<double> newPrice, delta;
    };
    // The new price is price - (value - price x base) / stock, and delta is price x base - value.
    // First row: 150 x 4 = 600, so 150 - 200 / 16 = 137.5 and delta is -200. Last row: 150 - 1400
    // / 1 is below zero, hence refused.
    const Case cases[] = {
        // 4 left at 200 while the stock held them at 150: 16 left at 137.5.
        {150, 16, 800, 4, 137.5, -200},
        // Returned at the average price: the pair keeps the price, no difference.
        {150, 16, 600, 4, 150, 0},
        // Returned below the average: the rest gains.
        {150, 10, 400, 4, 170, 200},
        // Nothing left: no revaluation.
        {150, 0, 800, 4, 150, 0},
        // The rest would be worth less than nothing: refused.
        {150, 1, 2000, 4, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = RevalueAfterReturn(c.price, c.stock, c.value, c.base);
        // Fatal, because the code below dereferences the expected values once a result exists.
        ASSERT_EQ(r.has_value(), c.newPrice.has_value()) << c.value;
        if (r) {
            EXPECT_DOUBLE_EQ(r->newPrice, *c.newPrice) << c.value;
            EXPECT_DOUBLE_EQ(r->delta, *c.delta) << c.value;
            // The change in the stock's value must equal the delta: 16 x 137.5 - 16 x 150 = -200.
            // With no stock left there is nothing to change, so zero is expected.
            EXPECT_NEAR((c.stock * r->newPrice) - (c.stock * c.price), c.stock > 0 ? r->delta : 0, 1e-9);
        }
    }
}

// Each step supplies just the input the previous box asked for, so the next box shows which check
// comes after it.
TEST_F(WizardChecks, TransferChecksInOrder)
{
    TSelectedObj central;
    central.ObjID = 11;
    central.ObjName = QStringLiteral("Центральный склад");
    central.ObjType = ObjWarehouse;
    // Copied to keep the warehouse type; only id and name differ.
    TSelectedObj shop = central;
    shop.ObjID = 12;
    shop.ObjName = QStringLiteral("Магазин");
    TSelectedObj repr;
    repr.ObjID = 11;
    repr.ObjName = QStringLiteral("Иванов");
    repr.ObjType = ObjReprInCA;

    TWizReplaceWare w;
    EXPECT_EQ(w.cbG->currentIndex(), 1) << "starts with the chosen goods";
    EXPECT_FALSE(w.btnOk->isEnabled()) << "no goods chosen";
    // The result of the check is not used: passing is recognised by no box having appeared.
    const auto check = [&] {
        boxes.clear();
        w.CheckReplaceWare();
        return boxes.join(" / ");
    };
    EXPECT_EQ(check(), "Введены не все данные | Не выбрано откуда списать");
    w.setSource(central);
    EXPECT_EQ(check(), "Введены не все данные | Не выбрано куда списать");
    w.setDestination(central);
    EXPECT_EQ(check(), "Ошибка | Нужно указать разные склады");
    w.setDestination(repr);
    EXPECT_EQ(check(), "Введены не все данные | Не выбраны товары")
        << "a representative of the same id is no warehouse";
    w.AddChosenWare(5, QStringLiteral("Сахар"));
    w.AddChosenWare(5, QStringLiteral("Сахар"));
    EXPECT_EQ(w.cdsChosen.recordCount(), 1) << "a goods item is chosen once";
    EXPECT_TRUE(w.btnOk->isEnabled());
    EXPECT_EQ(check(), "");
    // Index 0 means all goods. The list is emptied as well, so the pass cannot come from the item
    // chosen earlier.
    w.cbG->setCurrentIndex(0);
    w.cdsChosen.emptyDataSet();
    EXPECT_EQ(check(), "") << "all goods need no list";

    // The destination is exactly one of the three kinds.
    w.setDestination(shop);
    const TransferDestination d = DestinationOf(shop);
    EXPECT_EQ(d.warehouse, 12);
    EXPECT_FALSE(d.repr.isValid() || d.manufact.isValid());
    // Keeps the id 12 and changes only the type, so the type alone must decide which field
    // receives the id.
    TSelectedObj unit = shop;
    unit.ObjType = ObjManufact;
    EXPECT_EQ(DestinationOf(unit).manufact, 12);
    EXPECT_FALSE(DestinationOf(unit).warehouse.isValid());
}

} // namespace
} // namespace qrt::client
