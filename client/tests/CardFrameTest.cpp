// The card's field bindings: what the controls show, what goes back into the
// record (Null for blanks, numbers, combo data, texts kept or trimmed), the
// required-field check and the change lines in the order of the bindings.

#include "CardFrame.h"
#include "DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace qrt::client;

namespace {

// Decodes the literal as UTF-8, so Cyrillic captions and values compare as real characters and not
// as bytes.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Puts one control behind each kind of binding. The member initialisers create the controls before
// the constructor body runs, so bindField already gets live pointers, and the card owns them as
// their parent.
class BoundCard : public TCardFrame {
public:
    BoundCard()
    {
        // The blank item with null data takes index 0, so the data 7 is found at index 1 and 8 at
        // index 2.
        combo->addItem(QString(), QVariant());
        combo->addItem(s("Первый"), 7);
        combo->addItem(s("Второй"), 8);
        bindField(s("Name"), name).maxLength(20).required(s("Не введено название")).logged(s("название"));
        bindField(s("Code"), code).asTyped();
        bindField(s("Kept"), kept).keepShown().logged(s("хранимое"));
        bindField(s("Memo"), memo, FieldAs::Memo);
        bindField(s("Plain"), plain, FieldAs::Plain);
        bindField(s("Units"), units, FieldAs::Integer).logged(s("единиц"));
        // Two formats for one field: the control shows 1.5 as "1,5", while the change line writes
        // it as "1,5000".
        bindField(s("Rate"), rate, FieldAs::Number).format(s("0.##")).logged(s("курс"), true, s("0.0000"));
        // Flag has no control, so no edit here can change it and the expected lines never mention
        // it.
        logField(s("Flag"), s("флаг"), false);
        bindField(s("Used"), used, FieldAs::Check).logged(s("используется"), false);
        // One combo feeds two fields: picking index 2 stores 8 in Url and "Второй" in UrlName.
        // Only UrlName is logged, so the choice gives one change line, not two.
        bindField(s("Url"), combo, FieldAs::ComboData);
        bindField(s("UrlName"), combo, FieldAs::ComboText).logged(s("сайт"));
    }

    void open()
    {
        qrt::DataPacket p;
        for (const char* f : {"Name S50", "Code S10", "Kept S10", "Memo S200", "Plain S20", "Units I", "Rate F",
                 "Flag B", "Used B", "Url I", "UrlName S50"})
            p.fields.append(*qrt::FieldDef::fromNotation(s(f)));
        // The values are matched to the fields by position, so both lists must keep one order. The
        // stray spaces tell trimmed texts from kept ones, and Plain starts as Null.
        p.rows = {{s("  Альфа "), s(" a1 "), s("k  "), s("memo "), QVariant(), 2, 1.5, false, true, 7, s("Первый")}};
        record()->open(p);
        showFields();
    }
    // The card's save path up to the confirmation: checks, then the record posted.
    bool post()
    {
        // A failed check returns before the record enters editing, so a refused card leaves it
        // untouched.
        if (!checkInput())
            return false;
        editRecord();
        updateRecord();
        record()->post();
        return true;
    }
    QStringList changes()
    {
        QStringList lines;
        describeChanges(lines);
        return lines;
    }
    QVariant writeToServer() override { return recordId(); }

    QLineEdit* name = new QLineEdit(this);
    QLineEdit* code = new QLineEdit(this);
    QLineEdit* kept = new QLineEdit(this);
    QPlainTextEdit* memo = new QPlainTextEdit(this);
    QLineEdit* plain = new QLineEdit(this);
    QLineEdit* units = new QLineEdit(this);
    QLineEdit* rate = new QLineEdit(this);
    QCheckBox* used = new QCheckBox(this);
    QComboBox* combo = new QComboBox(this);
};

TEST(CardFields, ShownAsDeclaredAndAnUneditedCardChangesNothing)
{
    BoundCard card;
    card.open();
    EXPECT_EQ(card.name->maxLength(), 20);
    // The same kind of stray space fares differently by binding: Name is trimmed by default, Code
    // keeps its spaces through asTyped, Kept loses them only on show, and Memo shows them.
    EXPECT_EQ(card.name->text(), s("Альфа"));
    EXPECT_EQ(card.code->text(), s(" a1 "));
    EXPECT_EQ(card.kept->text(), s("k"));
    EXPECT_EQ(card.memo->toPlainText(), s("memo "));
    EXPECT_EQ(card.units->text(), s("2"));
    EXPECT_EQ(card.rate->text(), s("1,5"));
    EXPECT_TRUE(card.used->isChecked());
    EXPECT_EQ(card.combo->currentIndex(), 1);

    ASSERT_TRUE(card.post());
    // Name was stored with spaces and shown without them, yet this difference alone must not count
    // as an edit.
    EXPECT_TRUE(card.changes().isEmpty()) << card.changes().join(u'\n').toStdString();
    const ClientDataSet& r = *card.record();
    EXPECT_EQ(r.asString(u"Kept"), s("k  ")) << "a text left as shown keeps the stored value";
    EXPECT_EQ(r.asString(u"Code"), s(" a1 "));
    EXPECT_EQ(r.asString(u"Plain"), QString());
    EXPECT_FALSE(r.isNull(u"Plain")) << "a plain text keeps an empty text";
}

TEST(CardFields, EditsGoBackConvertedAndTheChangeLinesFollowTheBindings)
{
    BoundCard card;
    card.open();
    QStringList boxes;
    // The handler captures the local list by reference, so it is removed below before the list
    // goes out of scope.
    DialogService::setHandler([&](const DialogRequest& r) {
        boxes << r.caption + u'|' + r.text;
        return QMessageBox::Ok;
    });
    // Two spaces are not empty as typed; the required check has to trim them first to refuse the
    // card.
    card.name->setText(s("  "));
    EXPECT_FALSE(card.post());
    EXPECT_EQ(boxes, QStringList{s("Введены не все данные|Не введено название")});
    DialogService::setHandler({});

    card.name->setText(s(" Бета "));
    card.kept->setText(s("новое"));
    // A blank memo goes back as Null, although the memo shows its spaces untrimmed.
    card.memo->setPlainText(s("  "));
    card.units->setText(QString());
    card.rate->setText(s("2,25"));
    card.used->setChecked(false);
    card.combo->setCurrentIndex(2);
    ASSERT_TRUE(card.post());

    const ClientDataSet& r = *card.record();
    EXPECT_EQ(r.value(u"Name"), QVariant(s("Бета")));
    EXPECT_TRUE(r.isNull(u"Memo"));
    EXPECT_TRUE(r.isNull(u"Units"));
    EXPECT_DOUBLE_EQ(r.asFloat(u"Rate"), 2.25);
    EXPECT_EQ(r.asInteger(u"Url"), 8);
    EXPECT_EQ(r.asString(u"UrlName"), s("Второй"));
    // Memo, Url and Plain have no logged call and give no line. Used is logged with false and
    // gives its caption without values. The old text of Kept appears as "k", without the spaces it
    // was stored with.
    const char* expected = "изменено название: \"Альфа\" -> \"Бета\"\n"
                           "изменено хранимое: \"k\" -> \"новое\"\n"
                           "изменено единиц: 2 -> \"не задано\"\n"
                           "изменено курс: 1,5000 -> 2,2500\n"
                           "изменено используется\n"
                           "изменено сайт: \"Первый\" -> \"Второй\"";
    EXPECT_EQ(card.changes().join(u'\n').toStdString(), expected);
}

} // namespace
