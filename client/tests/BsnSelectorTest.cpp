/*
 * Runs the business selector frame and its choice window against an in-memory list of businesses.
 * The fixture points the registry at a temporary file and installs the fake as the global business
 * source before a test builds a frame, because frames take their businesses and stored option from
 * there. The choice window is driven through ExecHook: the callback receives the dialog, acts on
 * it and returns the result code its caller goes on with. Hook, source and registry file outlive a
 * single test, so they are reset after each one.
 */
#include "BsnSelector.h"
#include "DataGrid.h"
#include "ExecModal.h"
#include "RegistrySettings.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Plays both roles at once: as the business source it hands itself out as the provider, so the
// frame's names and the dialog's rows come from the same list, and a test changes both by
// assigning it.
class FakeBusinesses : public BusinessSource, public ProviderSource {
public:
    QList<TBsnObj> list;
    QVariant arcId = -1;
    ParamList lastParams;

    QList<TBsnObj> userBusinesses() override { return list; }
    QString businessName(const QVariant& id) override
    {
        // Null is ruled out before the comparison because a null QVariant converts to 0 and would
        // match a business with ID 0.
        for (const TBsnObj& b : list)
            if (!isNullish(id) && b.ID.toInt() == id.toInt())
                return b.Name;
        return {};
    }
    QVariant archiveBusinessId() override { return arcId; }
    ProviderSource* providerSource() override { return this; }
    QVariant userId() override { return 42; }

    ParamList getParams(const QString&) override
    {
        return {{s("@RETURN_VALUE"), FieldType::Integer, 0, ParamDirection::ReturnValue, {}},
            {s("@UID"), FieldType::Integer, 0, ParamDirection::Input, {}},
            {s("@id_User"), FieldType::Integer, 0, ParamDirection::Input, {}}};
    }
    DataPacket getRecords(const QString&, const ParamList& params) override
    {
        // Kept so that a test can check which values the dialog sent with its request.
        lastParams = params;
        DataPacket p;
        p.fields = {*FieldDef::fromNotation(u"id_business I"), *FieldDef::fromNotation(u"Name S100")};
        for (const TBsnObj& b : list)
            p.rows.append({b.ID, b.Name});
        return p;
    }
    ApplyResult applyUpdates(const QString&, const ChangePacket&, int, const ParamList&) override { return {}; }
    ParamList execute(const QString&, const ParamList& params) override { return params; }
};

} // namespace

// An empty window whose class name is what counts: it becomes the first part of the frame's
// settings key, "TArc" + "TfBsnSelector". Q_OBJECT is needed for that, since without it the
// meta-object would report QMainWindow.
class TArc : public QMainWindow {
    Q_OBJECT
};
class TOther : public QMainWindow {
    Q_OBJECT
};

class BsnSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryFile(dir.filePath(s("reg.ini")));
        // Two entries, so that a new frame starts with no business; with exactly one it would take
        // that one by itself.
        source.list = {TBsnObj(1, s("Главный")), TBsnObj(2, s("Филиал"))};
        SetBusinessSource(&source);
    }
    void TearDown() override
    {
        // Hooks may capture a test's locals by reference, and the source is a member of this
        // fixture; both globals are cleared here, before what they point to is gone.
        ExecHook<TBsnSelector>::hook = nullptr;
        SetBusinessSource(nullptr);
        SetRegistryFile({});
    }
    QTemporaryDir dir;
    FakeBusinesses source;
};

TEST_F(BsnSelectorTest, FrameStartsWithoutBusinessAndUnknownIdsGiveMinusOne)
{
    TArc form;
    auto* frame = new TfBsnSelector(&form);
    EXPECT_EQ(frame->settingsKey(), s("\\SOFTWARE\\QJ\\Vxlr_QRT\\TArcTfBsnSelector"));
    EXPECT_EQ(frame->GetBsnID().toInt(), -1);
    EXPECT_TRUE(frame->AllowDetach);
    EXPECT_TRUE(isNull(frame->UID));
    frame->SetBsnID(2);
    EXPECT_EQ(frame->GetBsnID().toInt(), 2);
    EXPECT_EQ(frame->GetBsnName(), s("Филиал"));
    // An id that is not in the list is not kept: BsnID turns Null, which GetBsnID reports as -1.
    frame->SetBsnID(99);
    EXPECT_TRUE(isNull(frame->BsnID));
    EXPECT_EQ(frame->GetBsnID().toInt(), -1);
    EXPECT_TRUE(frame->GetBsnName().isEmpty());
    frame->SetBsnID(QVariant());
    EXPECT_TRUE(isNull(frame->BsnID));

    source.list = {TBsnObj(7, s("Единственный"))};
    // Declared after the form, so it is destroyed first and leaves the form's child list; in the
    // reverse order the form would delete an object on the stack.
    TfBsnSelector single(&form);
    EXPECT_EQ(single.GetBsnID().toInt(), 7);
    EXPECT_EQ(single.GetBsnName(), s("Единственный"));
}

TEST_F(BsnSelectorTest, ChoiceWindowSignalsAndDetaches)
{
    TArc form;
    TfBsnSelector frame(&form);
    // Differs from the source's user id 42, so the checks below can tell that UID comes from the
    // frame and id_User from the source.
    frame.SetUID(5000);
    QVariantList chosen;
    QObject::connect(&frame, &TfBsnSelector::businessChosen, [&](const QVariant& id) { chosen.append(id); });

    ExecHook<TBsnSelector>::hook = [](TBsnSelector& dlg) {
        EXPECT_EQ(dlg.windowTitle(), s("Выберите бизнес"));
        // Code and name under their captions, not the provider's raw fields.
        QStringList columns;
        for (const GridColumn& c : dlg.grid()->model()->columns())
            columns << c.field + " " + c.title;
        EXPECT_EQ(columns, (QStringList{s("id_business Код"), s("Name Название")}));
        EXPECT_TRUE(dlg.okButton()->isEnabled());
        EXPECT_FALSE(dlg.detachButton()->isHidden());
        // Moves the current row to business 2; accepting takes the current row, hence id 2 below.
        dlg.dataSet()->locate(s("Name"), s("Филиал"));
        return int(QDialog::Accepted);
    };
    frame.Button1Click();
    EXPECT_EQ(source.lastParams[paramIndex(source.lastParams, u"UID")].value.toInt(), 5000);
    EXPECT_EQ(source.lastParams[paramIndex(source.lastParams, u"id_User")].value.toInt(), 42);
    EXPECT_EQ(frame.GetBsnID().toInt(), 2);
    EXPECT_EQ(frame.GetBsnName(), s("Филиал"));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).toInt(), 2);

    // The given id is located; cancel changes nothing and signals nothing.
    ExecHook<TBsnSelector>::hook = [](TBsnSelector& dlg) {
        EXPECT_EQ(dlg.dataSet()->asInteger(u"id_business"), 2);
        return int(QDialog::Rejected);
    };
    frame.Button1Click();
    EXPECT_EQ(frame.GetBsnID().toInt(), 2);
    EXPECT_EQ(chosen.size(), 1);

    ExecHook<TBsnSelector>::hook = [](TBsnSelector& dlg) {
        dlg.detachButton()->click();
        // Returns what the button itself left as the result, so the click has to finish the
        // dialog. The frame then holds Null, while the signal carries -1.
        return dlg.result();
    };
    frame.Button1Click();
    EXPECT_TRUE(isNull(frame.BsnID));
    EXPECT_TRUE(frame.GetBsnName().isEmpty());
    EXPECT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(1).toInt(), -1);

    frame.AllowDetach = false;
    ExecHook<TBsnSelector>::hook = [](TBsnSelector& dlg) {
        EXPECT_TRUE(dlg.detachButton()->isHidden());
        return int(QDialog::Rejected);
    };
    frame.Button1Click();
}

TEST_F(BsnSelectorTest, SelectBusinessEmptyListAndTakeSingle)
{
    source.list.clear();
    bool shown = false;
    ExecHook<TBsnSelector>::hook = [&](TBsnSelector& dlg) {
        shown = true;
        EXPECT_FALSE(dlg.okButton()->isEnabled());
        dlg.okButton()->click(); // disabled: nothing happens
        // Still 0, that is Rejected, as nothing closed the dialog; SelectBusiness then answers
        // false and leaves id 3 and the old name alone.
        return dlg.result();
    };
    QVariant id = 3;
    QString name = s("старое");
    EXPECT_FALSE(SelectBusiness(id, name, nullValue(), nullptr, true));
    EXPECT_TRUE(shown);
    EXPECT_EQ(id.toInt(), 3);
    EXPECT_EQ(name, s("старое"));

    source.list = {TBsnObj(8, s("Один"))};
    shown = false;
    // The last argument allows a list of one to be taken directly. The hook is still installed, so
    // shown would turn true if the window opened.
    EXPECT_TRUE(SelectBusiness(id, name, nullValue(), nullptr, true, true));
    EXPECT_FALSE(shown) << "a single business is taken without the window";
    EXPECT_EQ(id.toInt(), 8);
    EXPECT_EQ(name, s("Один"));
}

TEST_F(BsnSelectorTest, ArchiveFollowOptionIsKeptPerFormClass)
{
    source.arcId = 2;
    {
        TArc form;
        TfBsnSelector frame(&form);
        EXPECT_FALSE(frame.GetID_BsnFromArc);
        // The archive's business is already 2, but with the option off the frame ignores it.
        EXPECT_EQ(frame.GetBsnID().toInt(), -1);
        frame.miGetID_BsnFromArc->trigger();
        EXPECT_TRUE(frame.GetID_BsnFromArc);
        EXPECT_TRUE(frame.miGetID_BsnFromArc->isChecked());
    }
    // Read after the scope has closed, when the frame is already destroyed.
    EXPECT_EQ(LoadRegValue(s("TArcTfBsnSelector"), s("FGetID_BsnFromArc")).toString(), s("True"));
    {
        TArc form;
        TfBsnSelector frame(&form);
        EXPECT_TRUE(frame.GetID_BsnFromArc);
        EXPECT_TRUE(frame.miGetID_BsnFromArc->isChecked());
        EXPECT_EQ(frame.GetBsnID().toInt(), 2) << "follows the archive's business";
    }
    {
        TOther form;
        TfBsnSelector frame(&form);
        EXPECT_FALSE(frame.GetID_BsnFromArc) << "another window class keeps its own option";
    }
    {
        // Destroyed with its form: still written under the form's class.
        auto* form = new TArc;
        auto* frame = new TfBsnSelector(form);
        frame->miGetID_BsnFromArc->trigger();
        // The form deletes its children from a base destructor, when its meta-object no longer
        // names TArc, so the key cannot be worked out from the form that late. The trigger turned
        // the stored True off, so reading False proves that this write took place.
        delete form;
    }
    EXPECT_EQ(LoadRegValue(s("TArcTfBsnSelector"), s("FGetID_BsnFromArc")).toString(), s("False"));
}

#include "BsnSelectorTest.moc"
