// The currency card's input checks, in their order, with the base
// currency's units and rate left unchecked.

#include "DialogService.h"
#include "frCurProp.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace qrt::client;

namespace {

// Runs one table of inputs through a fresh card per row and compares both the result of
// CheckCurProp and the message box it raises. A row with a null message must be accepted silently;
// any other must be refused with exactly one box. The dialog handler records caption and text in
// boxes and answers OK at once.
TEST(CurrencyCard, InputChecksInOrderAndTheBaseCurrencySkipsUnitsAndRate)
{
    struct Case {
        const char* name;
        const char* shortName;
        const char* units;
        const char* rate;
        bool base;
        const char* message; // nullptr: accepted
    };
    // Each refused row passes the checks before its own, so the table fixes their order: the first
    // is blank throughout, yet only the name is reported. For the base currency "0" units pass,
    // but empty units are still refused.
    const Case cases[] = {
        {" ", "", "", "", false, "Не введено название"},
        {"Фунт", " ", "1", "1", false, "Не введено короткое название"},
        {"Фунт", "фунт", " ", "1", false, "Не введено \"единиц к обмену\""},
        {"Фунт", "фунт", "0", "1", false, "Число \"единиц к обмену\" должно быть больше нуля"},
        {"Фунт", "фунт", "1", " ", false, "Не введен курс"},
        {"Фунт", "фунт", "1", "115,25", false, nullptr},
        {"Рубль", "руб.", "0", "", true, nullptr},
        {"Рубль", "руб.", "", "", true, "Не введено \"единиц к обмену\""},
    };
    QStringList boxes;
    DialogService::setHandler([&](const DialogRequest& r) {
        boxes << r.caption + " | " + r.text;
        return QMessageBox::Ok;
    });
    for (const Case& c : cases) {
        TfCurProp card;
        card.edName->setText(QString::fromUtf8(c.name));
        card.edShortName->setText(QString::fromUtf8(c.shortName));
        card.edValue->setText(QString::fromUtf8(c.units));
        card.edRate->setText(QString::fromUtf8(c.rate));
        // Disabled units and rate fields are how the card is told it holds the base currency.
        card.edValue->setEnabled(!c.base);
        card.edRate->setEnabled(!c.base);
        boxes.clear();
        EXPECT_EQ(card.CheckCurProp(), c.message == nullptr) << c.name << " " << c.units;
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_EQ(boxes[0], "Введены не все данные | " + QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(boxes.isEmpty());
        }
    }
    DialogService::setHandler({});
}

} // namespace
