/*
 * Checks the provider catalogue against rows, counts and statement lists written out by hand. The
 * catalogue appears in two forms: raw rows of text from four row tables, and the parsed
 * declarations that allProviders and findProvider return. The helpers turn parsed declarations
 * back into the notation of the tables and cut markdown rows into cells, so both sides are
 * compared as plain text. Separate tables supply the change statements and the parameter lists
 * that replace a row's own, and the tests follow those into the parsed result. The tests share no
 * changing state and can run in any order.
 */
#include "ProviderCatalog.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <ostream>

// Readable failure messages for Qt texts.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace qrt;
using namespace qrt::server;

namespace {

// Joins whole notations, not bare names, giving for example "Id_Currency AI, Name S30". Comparing
// that text with a table cell therefore checks the order, type, size and flags of the fields in
// one step. An empty list gives an empty string.
QString namesOf(const QList<FieldDef>& fields)
{
    QStringList names;
    for (const FieldDef& f : fields)
        names << f.notation();
    return names.join(QStringLiteral(", "));
}

// The '@' is put back by hand because the notation held in the parameter's type has none: a type
// written "id_Oper I" comes out as "@id_Oper I", the form used in the tables.
QString paramsOf(const ProviderDecl& p)
{
    QStringList items;
    for (const ProviderParam& param : p.params)
        items << QLatin1Char('@') + param.type.notation();
    return items.join(QStringLiteral(", "));
}

// Splits one markdown table row into its trimmed cells.
QStringList cells(const char* line)
{
    QString s = QString::fromUtf8(line).trimmed();
    // Drops the outer pipes, which must be the first and last characters once the line is trimmed.
    // Without this the split would leave a stray pipe on the first and last cells.
    s = s.mid(1, s.size() - 2);
    // The separator includes its spaces, so a pipe without a space on both sides does not end a
    // cell. The spaces left at the two ends of the row are removed by the trimming below.
    QStringList out = s.split(QStringLiteral(" | "));
    for (QString& c : out)
        c = c.trimmed();
    return out;
}

// Looks at the opening quote alone and then drops one character from each end, so a quoted cell
// must also end in a quote. Text without an opening quote comes back unchanged.
QString unquote(const QString& s)
{
    return s.startsWith(QLatin1Char('"')) ? s.mid(1, s.size() - 2) : s;
}

// True when the parameter list of this provider comes from the replacement table. For such a
// provider the parsed parameters may differ from the text of its row, so the two must not be
// compared directly.
bool replacesParams(const QString& name)
{
    for (const ParamListRow& row : providerParamListRows())
        if (name == QLatin1String(row.provider))
            return true;
    return false;
}

// Finds the row as written, before any parsing or replacement. The name must match exactly,
// including case, and the result is null when none of the four tables has it.
const ProviderRow* rawRow(const QString& name)
{
    for (auto rows : {referenceProviderRows(), operationProviderRows(), reportProviderRows(), documentProviderRows()})
        for (const ProviderRow& row : rows)
            if (name == QLatin1String(row.name))
                return &row;
    return nullptr;
}

} // namespace

TEST(ProviderCatalog, IsWholeAndConsistent)
{
    // The catalogue reports its own errors as a list of texts. They are joined one per line into
    // the failure message, so a single run shows them all.
    EXPECT_TRUE(providerCatalogErrors().isEmpty()) << providerCatalogErrors().join(QLatin1Char('\n')).toStdString();

    const auto& all = allProviders();
    ASSERT_EQ(all.size(), 211);
    // The sums keep the sizes of the sections that make up each table. They come to 67, 37, 40 and
    // 67 rows, which add up to the 211 providers expected above, so a new row means changing both
    // its section's number and the total.
    EXPECT_EQ(referenceProviderRows().size(), 19u + 12 + 18 + 9 + 9);
    EXPECT_EQ(operationProviderRows().size(), 16u + 9 + 10 + 2);
    EXPECT_EQ(reportProviderRows().size(), 40u);
    EXPECT_EQ(documentProviderRows().size(), 27u + 13 + 15 + 11 + 1);

    // Names must differ by more than case, otherwise a case-insensitive lookup would have two
    // candidates for one name.
    QSet<QString> folded;
    int updatable = 0;
    for (const ProviderDecl& p : all) {
        EXPECT_FALSE(folded.contains(p.name.toCaseFolded())) << p.name.toStdString();
        folded.insert(p.name.toCaseFolded());
        EXPECT_TRUE(p.name.startsWith(QStringLiteral("ds"))) << p.name.toStdString();
        EXPECT_FALSE(p.procedure.isEmpty()) << p.name.toStdString();
        // A blank statement counts here as well, since its kind is not None. A provider whose
        // statements are all blank is still expected to be marked as updating through statements.
        const bool hasStatements = p.modify.kind != StatementKind::None || p.insert.kind != StatementKind::None
            || p.remove.kind != StatementKind::None;
        EXPECT_EQ(hasStatements, p.updates == ProviderUpdates::Statements) << p.name.toStdString();
        if (p.updates == ProviderUpdates::Statements)
            ++updatable;
        // The flag and the list must agree, so a provider that declares fields cannot have an
        // empty list, and one marked as undeclared cannot carry any.
        EXPECT_EQ(p.declaresFields, !p.fields.isEmpty()) << p.name.toStdString();
        for (const ProviderParam& param : p.params) {
            // The parameter name keeps its '@' while the name inside its type does not, as in
            // "@id_Oper" and "id_Oper". Other tests rely on this when they rebuild the notation or
            // search by name.
            EXPECT_TRUE(param.name.startsWith(QLatin1Char('@')));
            EXPECT_EQ(param.name.mid(1), param.type.name);
            EXPECT_FALSE(param.type.has(FieldCalculated)) << p.name.toStdString();
        }
    }
    // Both counts are needed: the first counts providers marked as updatable after the build, the
    // second counts rows in the statement table. A statement row that failed to reach its provider
    // would make them differ.
    EXPECT_EQ(updatable, 38);
    EXPECT_EQ(providerStatementRows().size(), 38u);
}

TEST(ProviderCatalog, EveryNotationParses)
{
    // Independent of the catalogue's own build: every item of every row.
    for (auto rows : {referenceProviderRows(), operationProviderRows(), reportProviderRows(), documentProviderRows()}) {
        for (const ProviderRow& row : rows) {
            const QString params = QString::fromUtf8(row.params);
            // Splitting an empty string yields one empty item, not an empty list. Without this
            // check a row with no parameters would fail the '@' test below.
            if (!params.isEmpty()) {
                for (const QString& item : params.split(QStringLiteral(", "))) {
                    // This has to hold before the next step, which drops the first character
                    // without looking at it. A failure here ends the whole test, not just this
                    // row.
                    ASSERT_TRUE(item.startsWith(QLatin1Char('@'))) << row.name << " " << item.toStdString();
                    EXPECT_TRUE(FieldDef::fromNotation(QStringView(item).mid(1)))
                        << row.name << " " << item.toStdString();
                }
            }
            const QString fields = QString::fromUtf8(row.fields);
            if (!fields.isEmpty()) {
                for (const QString& item : fields.split(QStringLiteral(", ")))
                    EXPECT_TRUE(FieldDef::fromNotation(item)) << row.name << " " << item.toStdString();
            }
        }
    }
}

TEST(ProviderCatalog, FindsByExactAndFoldedName)
{
    const ProviderDecl* exact = findProvider(u"dsCurProp");
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->procedure, QStringLiteral("Crn_CurrencyByID"));
    // Lookup is case-sensitive unless asked otherwise. The folded lookup below must return the
    // very same pointer as the exact one, so both reach one shared declaration and not a copy.
    EXPECT_EQ(findProvider(u"DSCURPROP"), nullptr);
    EXPECT_EQ(findProvider(u"DSCURPROP", Qt::CaseInsensitive), exact);
    // Folding covers case and nothing else: a trailing space still prevents a match. An empty name
    // and a procedure name also give null, because the search looks at provider names.
    EXPECT_EQ(findProvider(u"dsCurProp ", Qt::CaseInsensitive), nullptr);
    EXPECT_EQ(findProvider(u""), nullptr);
    EXPECT_EQ(findProvider(u"Crn_CurrencyByID"), nullptr);
}

TEST(ProviderCatalog, TimeoutsLandOnTheirDataSets)
{
    // The command time-out table, as written.
    const char* table[] = {
        ("| 120 | `spRepSvod`, `spRPT_OLD_CA`, `spRPT_OLD_WARE`, `spArcWare`, `spRPT_RR`, `spCA_W`, `spPL_W`, "
         "`spWHAvg` |"),
        "| 123 | `spRPT_VSP` |",
        "| 180 | `spCRep` |",
        "| 300 | `spCurProp`, `spBJTree`, `spBal_v2`, `spMovGoods` |",
    };
    QHash<QString, int> expected;
    for (const char* line : table) {
        const QStringList c = cells(line);
        // Taken by value because remove() edits the string in place to strip the backquotes. The
        // first line of the table gives eight entries such as spCA_W with 120 seconds.
        for (QString dataSet : c[1].split(QStringLiteral(", ")))
            expected.insert(dataSet.remove(QLatin1Char('`')), c[0].toInt());
    }
    // The four lines hold 8, 1, 1 and 4 names. A smaller size would mean that a data set was
    // listed twice and the later time-out had replaced the earlier one.
    ASSERT_EQ(expected.size(), 14);

    int found = 0;
    for (const ProviderDecl& p : allProviders()) {
        // Matching goes by data set, not provider name, because the table lists data sets. Both
        // branches assert something: a listed data set must have its own time-out, and a provider
        // outside the table must have the default, so a stray time-out is caught as well.
        if (expected.contains(p.dataSet)) {
            ++found;
            EXPECT_EQ(p.timeoutSeconds, expected.value(p.dataSet)) << p.name.toStdString();
            // The data set and its provider share the name after the prefix.
            EXPECT_EQ(p.dataSet.mid(2), p.name.mid(2));
        } else {
            EXPECT_EQ(p.timeoutSeconds, kDefaultProviderTimeout) << p.name.toStdString();
        }
    }
    // Provider names are unique and share their ending with the data set, so 14 matches mean that
    // each listed data set was found once. Without this count a misspelt name in the table would
    // go unnoticed.
    EXPECT_EQ(found, 14);
    EXPECT_EQ(findProvider(u"dsBal_v2")->procedure, QStringLiteral("UN_BalanceForm_v2"));
    EXPECT_EQ(findProvider(u"dsAccSumm")->dataSet, QStringLiteral("spAccSumm"));
}

TEST(ProviderCatalog, RowsMatchTheCatalogueAsWritten)
{
    // Rows copied from the catalogue tables, one per shape of row.
    const char* table[] = {
        R"(| "dsBuis" | "Dic_businessGetList" | @Disabled B | read-only | id_business AI, Id_Currency I, Name S50, ShortName S5, Num S5, Disabled B, LastUpdated BY8 |)",
        R"(| "dsRelink" | "View_Relink" | none | read-only | none declared |)",
        R"(| "dsCur2" | "Crn_2_CurrencyGetList" | @FastAccess B, @AvForPay B, @id_Bsn I | read-only | Id_Currency AI, Name S30, ShortName S10, ISOCode S3!, NumberCode S3!, FastAccess B, Value I, Rate F, AvForPay B, Base B, LastUpdated BY8, Id_URL I |)",
        R"(| "dsGoods" | "PL_GoodsGetList" | @id_Ctg_Goods I, @Disabled B, @id_business I | read-only | id_Goods AI, id_Ctg_Goods I, Name S255, ShortName S100, BarCode S20, Price F, Disabled B, LastUpdated BY8, ID_Main I, id_Measure I, MeasureName S50, GTD S50, Country S255, DocNomCode S50, DocPriceCode S50, DocArt S50, DocNumber S50, id_Currency I* |)",
        R"(| "dsOperWare" | "OP_OperGetWare_v2" | @id_Oper I | statements | id_OperWare AI, id_Oper I, AmountOper F, id_Measure I, PriceOper F, SummSys F, PriceInv F, id_Goods I, MeasureName S10, RealKoef F, AmountOperBaseMS F, WareName S255, WareID_Main I, id_Service I*, id_Raw I*, id_ExtRaw I* |)",
        R"(| "dsBufImp" | "OP_BuffOperGetList_Import" | @LDList S8000 | read-only | none declared |)",
        R"(| "dsB2" | "UN_BalanceBy_t" | @DateFrom DT, @DateTo DT, @id_ContrAgent I, @Det B, @id_User I, @id_Currency I, @Repr B, @Src B, @Imp_PayBasic B, @AccInv_PayAssignment B, @Contract B, @OpComment B, @CalcRez B | read-only | TmpID AI, Tmp I, IsRes B, TotalRez F, id_Oper I, OperTypeIn B, OperVid I, id_Repr I, id_ContrAgent I, DateCreate DT, CurrencyShortName S255, OperSummSysCur F, OperSum_Offer F, Id_Currency_Offer I, OperNum S255, isGrpOper B, id_Goods I, is_Mirr B, Docz S1000, NNN I, id_Acc I, id_Warehouse I, id_Manufact I, id_Repr_Ex I, S1 BCD18.2, S2 BCD18.2, SumIN BCD18.2, SumOUT BCD18.2, ReprName S255, SrcName S255, Imp_PayBasic S1000, AccInv_PayAssignment S1000, Contract S1000, OpComment S1000, Str1 S100, Str2 S100, Str3 S100, Str4 S100, Str5 S100, Str6 S100, Str7 S100, Str8 S100, Str9 S100, Str10 S100, Str11 S100, Str12 S100, Str13 S100, Str14 S100, Str15 S100, GrpOper I, OperSum_OfferABS F, Dig1 F, Dig2 F, Dig3 F, Dig4 F, Dig5 F, Dig6 F, Dig7 F, Dig8 F, Dig9 F, Dig10 F, Dig11 F, Dig12 F, Dig13 F, Dig14 F, Dig15 F |)",
        R"(| "dsCCFlt" | "CustRep_FLTGetList" | @id_Cat I | statements | id_FLT AI, id_Cat I, F_OperVid S255, F_id_ContrAgent S255, ExtStr S255 |)",
        R"(| "dsDocOrg" | "Doc_OrgGetList" | @id_business I | read-only | id_Doc_Org AI, OrgName S255, Address S255, Chif S255, Buh S255, OKPO S20, OKPD S20, INN BCD12.0, id_business I, KPP S20, DefOrg B, VAT BCD18.2, DisabledOrg B |)",
        R"(| "dsInvWare" | "Inv_WareGetList" | @id_Project SI, @PrjNum SI, @id_Manufact SI, @Mode SI | statements | none declared |)",
        R"(| "dsAPNGen" | "APN_ObjGetListForGen" | @id_business I, @id_APN_Obj I | statements | NAme S255, id_APN_AccList AI, id_APN_Obj I, id_Acc I, ASumm F, Id_Currency I, APrc F, AccName S50, CRNName S10, DestName S255, id_Repr I, OperTypeIn B, id_business I, id_AccDest I, OperVid I |)",
    };
    for (const char* line : table) {
        const QStringList c = cells(line);
        // The cells are name, procedure, parameters, update mode and fields, in that order. The
        // count is checked first because the code below indexes up to the fifth cell.
        ASSERT_EQ(c.size(), 5) << line;
        const ProviderDecl* p = findProvider(unquote(c[0]));
        ASSERT_NE(p, nullptr) << line;
        EXPECT_EQ(p->procedure, unquote(c[1]));
        // The table writes "none" where the raw row has an empty string, so the word is translated
        // before comparing. The fields cell gets the same treatment with "none declared".
        const QString params = c[2] == QStringLiteral("none") ? QString() : c[2];
        // The raw text is compared for all the rows here, the parsed list just for those without a
        // replacement. dsInvWare shows why: its row declares @id_Project as SI, while the parsed
        // parameter is an Integer.
        EXPECT_EQ(QString::fromUtf8(rawRow(p->name)->params), params);
        if (!replacesParams(p->name)) {
            EXPECT_EQ(paramsOf(*p), params);
        }
        EXPECT_EQ(p->updates == ProviderUpdates::Statements, c[3].startsWith(QStringLiteral("statements")));
        // Parsing and writing back must give the original text, including suffixes such as the '!'
        // in "ISOCode S3!" and the '*' in "id_Currency I*". A flag lost in either direction shows
        // up here.
        EXPECT_EQ(namesOf(p->fields), c[4] == QStringLiteral("none declared") ? QString() : c[4]);
    }

    const ProviderDecl* cur = findProvider(u"dsCur2");
    // The lower-case name finds ISOCode, so fieldIndex ignores case. Its notation "S3!" must split
    // into type String, size 3 and the fixed-width flag; the text comparison above would not
    // reveal a wrong split that is written back consistently.
    const FieldDef& iso = cur->fields[cur->fieldIndex(u"isocode")];
    EXPECT_EQ(iso.type, FieldType::String);
    EXPECT_EQ(iso.size, 3);
    EXPECT_TRUE(iso.has(FieldFixedChar));
    EXPECT_TRUE(cur->fields[0].has(FieldReadOnly)); // AI
    const ProviderDecl* goods = findProvider(u"dsGoods");
    EXPECT_TRUE(goods->fields.last().has(FieldCalculated));
    EXPECT_EQ(findProvider(u"dsB2")->params[0].type.type, FieldType::DateTime);
}

TEST(ProviderCatalog, ReplacedParameterListsKeepTheDeclaredNames)
{
    for (const ParamListRow& row : providerParamListRows()) {
        const ProviderDecl* p = findProvider(QString::fromUtf8(row.provider));
        ASSERT_NE(p, nullptr) << row.provider;
        const QString declared = QString::fromUtf8(rawRow(p->name)->params);
        const QStringList items = declared.isEmpty() ? QStringList() : declared.split(QStringLiteral(", "));
        // A replacement may add parameters at the end but may not drop any. Checking the size
        // first also keeps the index in the loop below within the parsed list.
        ASSERT_GE(p->params.size(), items.size()) << row.provider;
        // Compares names by position, so the replacement must keep the declared order too. The
        // part before the first space is the name with its '@', for example "@id_Oper" from
        // "@id_Oper I"; types are left out because a replacement may change them.
        for (qsizetype i = 0; i < items.size(); ++i)
            EXPECT_EQ(p->params[i].name, items[i].section(QLatin1Char(' '), 0, 0)) << row.provider;
    }

    // Ids travel as integers, whatever width the row declares.
    const std::pair<const char*, const char*> ids[] = {{"dsOperProp_v2", "@id_Oper"}, {"dsPP", "@id_Project"},
        {"dsInvWare", "@id_Project"}, {"dsInvWare", "@PrjNum"}, {"dsA4", "@Koeff"}, {"dsArc2", "@Koeff"}};
    for (const auto& [provider, paramName] : ids) {
        const QLatin1String param(paramName);
        const ProviderDecl* p = findProvider(QString::fromUtf8(provider));
        const auto it
            = std::find_if(p->params.begin(), p->params.end(), [&](const ProviderParam& x) { return x.name == param; });
        // Must come before the iterator is used, since a name that was not found leaves it at the
        // end of the list.
        ASSERT_NE(it, p->params.end()) << provider << paramName;
        EXPECT_EQ(it->type.type, FieldType::Integer) << provider << paramName;
    }

    // The journal's list is the one-by-one list without its id list.
    QStringList ones;
    for (const ProviderParam& x : findProvider(u"dsArcBy_Ones")->params)
        ones << x.type.notation();
    ones.removeFirst();
    QStringList arc2;
    for (const ProviderParam& x : findProvider(u"dsArc2")->params)
        arc2 << x.type.notation();
    // takeLast both checks the extra final parameter and removes it, so it has to run before the
    // lists are compared. What is left must equal the other list in order, names and types.
    EXPECT_EQ(arc2.takeLast(), QStringLiteral("CANone B"));
    EXPECT_EQ(arc2, ones);
    EXPECT_EQ(findProvider(u"dsOperProp_v2")->params.last().type.type, FieldType::Boolean);
}

TEST(ProviderCatalog, StatementsMatchTheTableAsWritten)
{
    // One expected statement: the provider, which of its three changes to look at, and the kind,
    // procedure and parameter names that should result. For the kinds None and Blank the procedure
    // and the list are both expected to be empty.
    struct Case {
        const char* provider;
        ChangeKind kind;
        StatementKind statement;
        const char* procedure;
        const char* params;
    };
    const Case cases[] = {
        {"dsCAComment", ChangeKind::Modify, StatementKind::Call, "CA_CommentEdit",
            "id_comment, id_ContrAgent, Comment, CommentType, id_User"},
        {"dsCAComment", ChangeKind::Delete, StatementKind::Call, "CA_CommentDel", "id_comment"},
        {"dsOPBuff", ChangeKind::Modify, StatementKind::None, "", ""},
        {"dsOPBuff", ChangeKind::Insert, StatementKind::Call, "OP_BuffAddItem", "id_Buff, id_Oper"},
        {"dsGroupRights", ChangeKind::Insert, StatementKind::Call, "ADM_GroupFuncsAdd",
            "Id_Group, Id_Business, id_Func"},
        {"dsCCP", ChangeKind::Insert, StatementKind::Call, "CustRep_CatAdd",
            "id_Rep, Name, PID, F_OperVid, F_id_ContrAgent, OrdNum, GrpOper"},
        {"dsCCP", ChangeKind::Delete, StatementKind::Blank, "", ""},
        // "the same list without id_InvoiceWare"
        {"dsDoc_InvWare", ChangeKind::Insert, StatementKind::Call, "Doc_InvoiceWareAdd",
            "Amount, AmountInPalace, Brutto, Code, id_Invoice, MesCode, MesName, PackType, PalaceCount, SummWare, "
            "WareName"},
        // "as dsOperWare"
        {"dsOperWare201", ChangeKind::Modify, StatementKind::Call, "OP_OperWareEdit",
            "id_OperWare, id_Goods, id_Measure, AmountOper, PriceOper, SummSys, PriceInv"},
        // the dsPP row deletes through a field its data set lacks
        {"dsPP", ChangeKind::Delete, StatementKind::Call, "OP_OperWareDel", "id_OperWare"},
    };
    for (const Case& c : cases) {
        // The trace adds the provider and the number of the change kind to any failure in this
        // pass, which the bare comparisons below would not show.
        SCOPED_TRACE(std::string(c.provider) + " " + std::to_string(int(c.kind)));
        const ProviderStatement& s = findProvider(QString::fromUtf8(c.provider))->statement(c.kind);
        EXPECT_EQ(s.kind, c.statement);
        EXPECT_EQ(s.procedure, QString::fromUtf8(c.procedure));
        EXPECT_EQ(s.params.join(QStringLiteral(", ")), QString::fromUtf8(c.params));
    }

    // One procedure for changed and inserted rows.
    for (const char* name : {"dsExtData", "dsExtData_v2", "dsInvWare", "dsBJ_ByOper"}) {
        const ProviderDecl* p = findProvider(QString::fromUtf8(name));
        // Requires a statement that really runs, so that the two comparisons below cannot succeed
        // merely because both sides are empty.
        EXPECT_TRUE(p->modify.runs()) << name;
        EXPECT_EQ(p->modify.procedure, p->insert.procedure) << name;
        EXPECT_EQ(p->modify.params, p->insert.params) << name;
    }

    // Rows whose statement is blank or absent never run.
    const std::pair<const char*, ChangeKind> refused[] = {
        {"dsWMes", ChangeKind::Modify},
        {"dsDoc_PayIn", ChangeKind::Modify},
        {"dsDoc_ActCL", ChangeKind::Modify},
        {"dsAPMItem", ChangeKind::Insert},
        {"dsAPNItemProp", ChangeKind::Insert},
        {"dsAPNGen", ChangeKind::Insert},
        {"dsRates2", ChangeKind::Modify},
        {"dsRates2", ChangeKind::Insert},
        {"dsRates2", ChangeKind::Delete},
        {"dsWMes", ChangeKind::Delete},
    };
    // Covers both ways of having nothing to run. The kind still tells them apart elsewhere:
    // dsOPBuff has None for modify, while dsCCP has Blank for delete.
    for (const auto& [name, kind] : refused)
        EXPECT_FALSE(findProvider(QString::fromUtf8(name))->statement(kind).runs()) << name;
}

TEST(ProviderCatalog, ProjectStatementsBindEveryProjectField)
{
    const ProviderDecl* pp = findProvider(u"dsPP");
    ASSERT_NE(pp, nullptr);
    // The list as written has 72 names (its heading says 71).
    EXPECT_EQ(pp->modify.params.size(), 72);
    // The set drops repeated names, so an equal count proves that the 72 names are distinct. A
    // name entered twice in place of a missing one would pass the size check alone.
    EXPECT_EQ(QSet<QString>(pp->modify.params.begin(), pp->modify.params.end()).size(), 72);
    EXPECT_EQ(pp->modify.params.first(), QStringLiteral("Comment"));
    EXPECT_EQ(pp->modify.params.last(), QStringLiteral("LineNum"));
    EXPECT_TRUE(pp->modify.params.contains(QStringLiteral("Time_Lam_Tuning")));
    EXPECT_TRUE(pp->modify.params.contains(QStringLiteral("Raw_RezPriceStat")));
    // The insert swaps id_Project for id_Bsn.
    QStringList insert = pp->insert.params;
    QStringList modify = pp->modify.params;
    insert.removeOne(QStringLiteral("id_Bsn"));
    modify.removeOne(QStringLiteral("id_Project"));
    insert.sort();
    modify.sort();
    EXPECT_EQ(insert, modify);
    EXPECT_FALSE(pp->insert.params.contains(QStringLiteral("id_Project")));
}

TEST(ProviderCatalog, StatementParametersNameProviderFields)
{
    // Collects the gaps of the whole catalogue before comparing, so a failure lists them all. Each
    // entry is the provider name followed by the gap text, which itself reads as the change, a
    // colon and the parameter. The single accepted entry means that a new gap fails the test, and
    // so does the disappearance of this one.
    QStringList gaps;
    for (const ProviderDecl& p : allProviders())
        for (const QString& gap : statementFieldGaps(p))
            gaps << p.name + QStringLiteral(" ") + gap;
    // Kept as written: projects are deleted through their own member.
    EXPECT_EQ(gaps.join(QLatin1Char('\n')).toStdString(), "dsPP delete: id_OperWare");
}

TEST(ProviderCatalog, ReadFieldsOfUndeclaredProviders)
{
    int withReadFields = 0;
    for (const ProviderDecl& p : allProviders()) {
        if (p.readFields.isEmpty())
            continue;
        ++withReadFields;
        // Read fields stand in where a provider declares no fields of its own, so the two must not
        // occur together.
        EXPECT_FALSE(p.declaresFields) << p.name.toStdString();
        QSet<QString> folded;
        for (const QString& name : p.readFields) {
            // A bare name is not a full notation, so an arbitrary integer type is appended. This
            // uses the parser to check that the name itself is well formed.
            EXPECT_TRUE(FieldDef::fromNotation(name + QStringLiteral(" I")))
                << p.name.toStdString() << " " << name.toStdString();
            EXPECT_FALSE(folded.contains(name.toCaseFolded())) << p.name.toStdString() << " " << name.toStdString();
            folded.insert(name.toCaseFolded());
        }
    }
    // Providers without read fields are skipped above, so if all the lists were empty the loop
    // would check nothing and still pass.
    EXPECT_GT(withReadFields, 0);

    // Both readers of the business list contribute.
    const QStringList bsn = findProvider(u"dsBsnByFunc")->readFields;
    EXPECT_TRUE(bsn.contains(QStringLiteral("Name")));
    EXPECT_TRUE(bsn.contains(QStringLiteral("CurrencyName")));
    // A journal-like list takes the declared journal row, once per name.
    const ProviderDecl* arcOld = findProvider(u"dsArcOld");
    const QStringList minus = findProvider(u"dsMinus")->readFields;
    // dsMinus declares no fields and takes the names from dsArcOld. Equal sizes together with the
    // check for repeats above show that no name was added twice.
    EXPECT_EQ(minus.size(), arcOld->fields.size());
    EXPECT_EQ(minus.first(), arcOld->fields.first().name);
    EXPECT_TRUE(minus.contains(QStringLiteral("CreatorFIO")));
}

TEST(ProviderCatalog, MendedStatements)
{
    // Representative comments are edited by their own procedure, not the
    // counterparty one.
    const ProviderDecl* repr = findProvider(u"dsReprComment");
    EXPECT_EQ(repr->modify.procedure, QStringLiteral("CA_ReprCommentEdit"));
    EXPECT_TRUE(repr->modify.params.contains(QStringLiteral("id_Repr")));
    EXPECT_NE(repr->modify.procedure, findProvider(u"dsCAComment")->modify.procedure);
    // A new buffer binds the buffer's own fields.
    const ProviderDecl* buff = findProvider(u"dsBuffList");
    EXPECT_EQ(buff->insert.procedure, QStringLiteral("OP_BuffAdd"));
    EXPECT_TRUE(statementFieldGaps(*buff).isEmpty());
}

// The prefix is recognised in any case and is cut off to give the field to read. It needs its
// underscore and must stand at the start, so "OLDid" and "id_Oper_OLD" are ordinary field names.
TEST(ProviderCatalog, OldPrefixAsksForTheOldValue)
{
    struct Case {
        const char* name;
        const char* field;
        bool old;
    };
    const Case cases[] = {
        {"OLD_id_Oper", "id_Oper", true},
        {"old_Name", "Name", true},
        {"Old_PPP", "PPP", true},
        {"id_Oper", "id_Oper", false},
        {"OLDid", "OLDid", false},
        {"id_Oper_OLD", "id_Oper_OLD", false},
    };
    for (const Case& c : cases) {
        const StatementParam p = splitStatementParam(QString::fromUtf8(c.name));
        EXPECT_EQ(p.field, QString::fromUtf8(c.field)) << c.name;
        EXPECT_EQ(p.old, c.old) << c.name;
    }

    // An "OLD_" parameter is checked against the field it reads.
    ProviderDecl p = *findProvider(u"dsCAContact");
    p.modify.params = {QStringLiteral("OLD_id_Contact"), QStringLiteral("OLD_Nowhere")};
    // OLD_id_Contact passes because id_Contact is a field of the provider, while Nowhere is not.
    // The gap is reported with its prefix, as written in the statement, and not under the
    // shortened field name.
    EXPECT_EQ(statementFieldGaps(p), QStringList{QStringLiteral("modify: OLD_Nowhere")});
}
