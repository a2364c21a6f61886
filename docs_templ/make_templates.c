/* Writes the project's own template workbooks into the folder given as the
 * first argument (default: the current folder).
 *   cc docs_templ/make_templates.c -lxlsxwriter -o /tmp/make_templates
 *   /tmp/make_templates docs_templ
 * Markers: a cell whose whole text is "^" and a field name; the row holding
 * "^Numb" (the VAT invoice: "^WareName", the waybill: "^Code") is the
 * pattern row of the lines table. The documents' books: UPD.xlsx, AF.xlsx,
 * DAcc.xlsx, Warrant.xlsx, FinalAct.xlsx, PayIn.xlsx, Offset.xlsx,
 * WayBill.xlsx, Inv.xlsx, WHOrd.xlsx. */
#include <stdio.h>
#include <string.h>
#include <xlsxwriter.h>

/* Builds a small book that gathers different placements of markers in one sheet: plain cells,
   merged cells, a marker inside a longer text, a marker in a date cell and a table with a total.
   It sets its own formats and does not use the doc_ helpers below, so a change to those leaves
   this book as it is. */
static void sample(const char *dir)
{
    char path[1024];
    snprintf(path, sizeof path, "%s/TemplateSample.xlsx", dir);
    /* Rows and columns count from 0 in all the calls below, so row 9 here is row 10 in the
       spreadsheet. The formats belong to the workbook and are released when it is closed. */
    lxw_workbook *wb = workbook_new(path);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Лист1");

    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format *head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_align(head, LXW_ALIGN_CENTER);
    lxw_format *cell = workbook_add_format(wb);
    format_set_border(cell, LXW_BORDER_THIN);
    format_set_font_name(cell, "Arial");
    format_set_font_size(cell, 10);
    lxw_format *wrap = workbook_add_format(wb);
    format_set_border(wrap, LXW_BORDER_THIN);
    format_set_text_wrap(wrap);
    /* Text that wraps is aligned to the top, so the lines of a long name start level with the top
       edge of the row. */
    format_set_align(wrap, LXW_ALIGN_VERTICAL_TOP);
    format_set_font_name(wrap, "Arial");
    format_set_font_size(wrap, 10);
    lxw_format *money = workbook_add_format(wb);
    format_set_border(money, LXW_BORDER_THIN);
    format_set_num_format(money, "#,##0.00");
    format_set_font_name(money, "Arial");
    format_set_font_size(money, 10);
    /* A number format does not touch text, so the marker still shows as written; the format takes
       effect once a real date stands in the cell. */
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy");

    worksheet_set_column(ws, 0, 0, 6, NULL);
    worksheet_set_column(ws, 1, 1, 30, NULL);
    /* The two numbers are the first and the last column, so this one call sets the width of
       columns C to E. */
    worksheet_set_column(ws, 2, 4, 12, NULL);

    /* Header fields. */
    worksheet_write_string(ws, 0, 0, "Счет №", bold);
    worksheet_write_string(ws, 0, 1, "^Num", NULL);
    worksheet_write_string(ws, 0, 2, "от", NULL);
    worksheet_write_string(ws, 0, 3, "^DocDate", NULL);
    worksheet_write_string(ws, 1, 0, "Организация:", NULL);
    /* The marker is stored in the first cell of the merged range; the other cells of the range
       hold no text. */
    worksheet_merge_range(ws, 1, 1, 1, 3, "^OrgName", NULL);
    worksheet_write_string(ws, 2, 0, "БИК", NULL);
    worksheet_write_string(ws, 2, 1, "^BIK", NULL);
    worksheet_write_string(ws, 2, 2, "НДС", NULL);
    worksheet_write_string(ws, 2, 3, "^VAT", NULL);
    worksheet_write_string(ws, 3, 0, "Ответственный", NULL);
    worksheet_write_string(ws, 3, 1, "^Person", NULL);
    worksheet_write_string(ws, 3, 2, "^Person2", NULL);
    worksheet_write_string(ws, 3, 3, "^Person3", NULL);
    worksheet_write_string(ws, 4, 0, "Подпись", NULL);
    worksheet_write_string(ws, 4, 1, "^Signer", NULL);
    /* The name with 3 is used although there is no "^Signer2" in the sheet, while "^Person" above
       has both its second and third places. */
    worksheet_write_string(ws, 4, 3, "^Signer3", NULL);
    worksheet_write_string(ws, 5, 0, "Оплачен", NULL);
    worksheet_write_string(ws, 5, 1, "^Paid", NULL);
    /* This cell holds more than a field name, so by the rule at the top of the file it is ordinary
       text and not a marker. */
    worksheet_write_string(ws, 6, 0, "Текст ^OrgName", NULL);
    worksheet_write_string(ws, 6, 3, "^PayDate", date);

    /* Lines table: header in row 9, pattern in row 10, total below. */
    worksheet_write_string(ws, 8, 0, "№", head);
    worksheet_merge_range(ws, 8, 1, 8, 2, "Наименование", head);
    worksheet_write_string(ws, 8, 3, "Кол-во", head);
    worksheet_write_string(ws, 8, 4, "Сумма", head);
    worksheet_write_string(ws, 9, 0, "^Numb", cell);
    /* The pattern row has a merged pair too, under a merged title, so the name takes two columns
       and the quantity stands in column D. */
    worksheet_merge_range(ws, 9, 1, 9, 2, "^WareName", wrap);
    worksheet_write_string(ws, 9, 3, "^Qty", cell);
    worksheet_write_string(ws, 9, 4, "^Summ", money);
    /* The total follows the pattern row directly. It has to move down when the table gets more
       lines, and so do the merged cell and the row height set below it. */
    worksheet_write_string(ws, 10, 3, "Итого", bold);
    worksheet_write_string(ws, 10, 4, "^Total", money);
    worksheet_merge_range(ws, 12, 0, 12, 2, "Руководитель ____________", NULL);
    worksheet_set_row(ws, 12, 20, NULL);

    /* The file is written here; until this call the workbook exists in memory alone. */
    workbook_close(wb);
}

/* The formats the documents' books share. */
struct doc_formats {
    /* The pointers belong to one workbook and are valid until it is closed. They can't be shared
       between books, so doc_write makes a new set for each file. */
    lxw_format *title, *text, *wrap, *head, *cell, *cellwrap, *money, *total, *date;
};

/* The function and the struct may share a name because C keeps struct tags apart from other names;
   the type must therefore be written with the word struct. Arial is used throughout: 12 points for
   titles, 9 for text around the table, 8 inside it and in totals. */
static struct doc_formats doc_formats(lxw_workbook *wb)
{
    struct doc_formats f;
    f.title = workbook_add_format(wb);
    format_set_bold(f.title);
    format_set_font_name(f.title, "Arial");
    format_set_font_size(f.title, 12);
    f.text = workbook_add_format(wb);
    format_set_font_name(f.text, "Arial");
    format_set_font_size(f.text, 9);
    f.wrap = workbook_add_format(wb);
    format_set_font_name(f.wrap, "Arial");
    format_set_font_size(f.wrap, 9);
    format_set_text_wrap(f.wrap);
    format_set_align(f.wrap, LXW_ALIGN_VERTICAL_TOP);
    f.head = workbook_add_format(wb);
    format_set_font_name(f.head, "Arial");
    format_set_font_size(f.head, 8);
    format_set_bold(f.head);
    format_set_border(f.head, LXW_BORDER_THIN);
    format_set_text_wrap(f.head);
    /* The horizontal and the vertical alignment are kept separately, so the second call adds to
       the first and does not replace it. */
    format_set_align(f.head, LXW_ALIGN_CENTER);
    format_set_align(f.head, LXW_ALIGN_VERTICAL_CENTER);
    f.cell = workbook_add_format(wb);
    format_set_font_name(f.cell, "Arial");
    format_set_font_size(f.cell, 8);
    format_set_border(f.cell, LXW_BORDER_THIN);
    format_set_align(f.cell, LXW_ALIGN_VERTICAL_TOP);
    f.cellwrap = workbook_add_format(wb);
    format_set_font_name(f.cellwrap, "Arial");
    format_set_font_size(f.cellwrap, 8);
    format_set_border(f.cellwrap, LXW_BORDER_THIN);
    format_set_text_wrap(f.cellwrap);
    format_set_align(f.cellwrap, LXW_ALIGN_VERTICAL_TOP);
    f.money = workbook_add_format(wb);
    format_set_font_name(f.money, "Arial");
    format_set_font_size(f.money, 8);
    format_set_border(f.money, LXW_BORDER_THIN);
    format_set_num_format(f.money, "#,##0.00");
    format_set_align(f.money, LXW_ALIGN_VERTICAL_TOP);
    /* Also used for labels such as "Итого:", where the bold type and the border matter; the number
       format has no effect on text. */
    f.total = workbook_add_format(wb);
    format_set_font_name(f.total, "Arial");
    format_set_font_size(f.total, 8);
    format_set_bold(f.total);
    format_set_border(f.total, LXW_BORDER_THIN);
    format_set_num_format(f.total, "#,##0.00");
    f.date = workbook_add_format(wb);
    format_set_font_name(f.date, "Arial");
    format_set_font_size(f.date, 9);
    format_set_num_format(f.date, "dd.mm.yyyy");
    return f;
}

/* A table: its column titles in the row above the pattern row, markers in the pattern row. */
struct doc_column {
    /* Usually fixed text, but it may be a marker as well: the waybill and the invoice have titles
       such as "^PriceCol", which are filled in like other fields. */
    const char *title;
    const char *marker;
    /* In characters of the default font, as spreadsheets measure columns. It applies to the whole
       column, so it also shapes the cells above and below the table. */
    double width;
    int kind; /* 0 text, 1 wrapped text, 2 money */
};

/* The table starts in column A and takes two rows: the titles in the given row and the markers in
   the next one. With row 12, the titles stand in spreadsheet row 13 and the pattern in row 14. A
   book's cells must leave both rows free and put totals from row + 2 on. */
static void doc_table(lxw_worksheet *ws, const struct doc_formats *f, int row, const struct doc_column *cols, int n)
{
    /* A height in points, with room for long titles that wrap in narrow columns. */
    worksheet_set_row(ws, row, 36, NULL);
    for (int c = 0; c < n; ++c) {
        worksheet_set_column(ws, c, c, cols[c].width, NULL);
        worksheet_write_string(ws, row, c, cols[c].title, f->head);
        /* The format goes to the pattern cell, not to the title. A kind other than 1 and 2 gets
           the plain bordered cell. */
        lxw_format *fmt = cols[c].kind == 2 ? f->money : cols[c].kind == 1 ? f->cellwrap : f->cell;
        worksheet_write_string(ws, row + 1, c, cols[c].marker, fmt);
    }
}

/* A cell of the sheet outside the table: a text or marker over columns col..last (merged when wider than one). */
enum doc_look { TEXT, WRAP, TITLE, TOTAL, DATE };
/* All three positions count from 0, and last equals col for a single cell. A text that begins with
   "=" is written as a formula, and last is then not used. */
struct doc_cell {
    int row, col, last;
    const char *text;
    enum doc_look look;
};

/* Turns the list into sheet cells, in list order. The look chooses one of the shared formats; TEXT
   has no branch of its own and is what remains when the others don't match. */
static void doc_cells(lxw_worksheet *ws, const struct doc_formats *f, const struct doc_cell *cells, int n)
{
    for (int i = 0; i < n; ++i) {
        const struct doc_cell *c = &cells[i];
        lxw_format *fmt = c->look == WRAP ? f->wrap
            : c->look == TITLE            ? f->title
            : c->look == TOTAL            ? f->total
            : c->look == DATE             ? f->date
                                          : f->text;
        /* Formulas are recognised first, because written as a string they would show as text
           instead of being calculated. Merging needs at least two cells, as the library refuses a
           range of one, so a single cell is written directly. */
        if (c->text[0] == '=')
            worksheet_write_formula(ws, c->row, c->col, c->text, fmt);
        else if (c->last > c->col)
            worksheet_merge_range(ws, c->row, c->col, c->row, c->last, c->text, fmt);
        else
            worksheet_write_string(ws, c->row, c->col, c->text, fmt);
    }
}

/* A row of its own height (texts of several lines). */
struct doc_row {
    /* The row counts from 0 and the height is in points. Spreadsheets do not fit a row's height to
       wrapped text in merged cells, so rows with long merged fields need a height given here. */
    int row;
    double height;
};

/* A document's book: its cells, its table from title_row, its page (landscape with titles repeated, or portrait);
 * a book without a table gives its column widths and no columns. */
struct doc_book {
    /* The books fill this struct by position, so a new field in the middle would shift all their
       values. Fields left out at the end become 0 or NULL, and the loops over widths and rows then
       do nothing. */
    const char *file, *sheet;
    const struct doc_cell *cells;
    int cell_count;
    const struct doc_column *columns;
    int column_count;
    /* Counts from 0. Books without a table give -1, which is not used, since both places that read
       it first check column_count. */
    int title_row;
    int landscape;
    /* The print scale in percent. */
    int scale;
    const double *widths;
    int width_count;
    const struct doc_row *rows;
    int row_count;
};

/* Carries out the description of one book, from the new file to its closing. Widths and row
   heights are set after the table, so a book that gave its own value for the same column or row
   would replace the one doc_table set. */
static void doc_write(const char *dir, const struct doc_book *b)
{
    char path[1024];
    snprintf(path, sizeof path, "%s/%s", dir, b->file);
    lxw_workbook *wb = workbook_new(path);
    lxw_worksheet *ws = workbook_add_worksheet(wb, b->sheet);
    /* Made before the first cell is written, since both doc_table and doc_cells take their formats
       from this set. */
    struct doc_formats f = doc_formats(wb);
    if (b->column_count > 0)
        doc_table(ws, &f, b->title_row, b->columns, b->column_count);
    for (int c = 0; c < b->width_count; ++c)
        worksheet_set_column(ws, c, c, b->widths[c], NULL);
    for (int r = 0; r < b->row_count; ++r)
        worksheet_set_row(ws, b->rows[r].row, b->rows[r].height, NULL);
    doc_cells(ws, &f, b->cells, b->cell_count);
    worksheet_set_paper(ws, 9); /* A4 */
    /* In inches, in the order left, right, top, bottom. */
    worksheet_set_margins(ws, 0.4, 0.4, 0.5, 0.5);
    worksheet_set_print_scale(ws, b->scale);
    if (b->landscape) {
        worksheet_set_landscape(ws);
        /* Prints the title row again at the top of each page. It needs a table as well: the cash
           order is landscape too, but has no title row to repeat. */
        if (b->column_count > 0)
            worksheet_repeat_rows(ws, b->title_row, b->title_row);
    }
    /* Writes the file and releases the workbook with its sheet and formats; ws and the pointers in
       f must not be used after it. */
    workbook_close(wb);
}

/* Works for real arrays, whose size the compiler knows. Given a pointer, such as a function
   parameter, it would divide the pointer's size and yield a wrong count. */
#define COUNT(a) ((int)(sizeof(a) / sizeof((a)[0])))

/* Describes the transfer document: a header in rows 0 to 11, the titles in row 12, the pattern in
   row 13 and the totals in row 14. Moving the table means changing both the title row in the book
   and the rows of the cells under it. */
static void upd(const char *dir)
{
    /* Fifteen columns, 0 to 14, which is why the wide header fields are merged up to column 14.
       Adding a column in the middle would also shift the columns of the totals. */
    static const struct doc_column cols[] = {
        {"№ п/п", "^Numb", 5, 0},
        {"Код товара/ работ, услуг", "^WareCode", 10, 0},
        {"Наименование товара (описание выполненных работ, оказанных услуг), имущественного права", "^WareName", 34, 1},
        {"Код вида товара", "^MesName_Code", 7, 0},
        {"Единица измерения", "^MesName_calc", 9, 0},
        {"Количество (объем)", "^Amount", 9, 0},
        {"Цена (тариф) за единицу измерения", "^Price", 11, 2},
        {"Стоимость товаров без налога - всего", "^woVAT", 12, 2},
        {"В том числе сумма акциза", "^Akz", 9, 0},
        {"Налоговая ставка", "^VAT", 8, 0},
        {"Сумма налога, предъявляемая покупателю", "^VatVal", 11, 2},
        {"Стоимость товаров с налогом - всего", "^SummWare", 12, 2},
        {"Страна происхождения: код", "^Country_code", 8, 0},
        {"Страна: краткое наименование", "^Country_calc", 12, 1},
        {"Регистрационный номер таможенной декларации", "^GTD", 16, 1},
    };
    /* The totals in row 14 stand under the columns they sum: 7 for the value without tax, 10 for
       the tax and 11 for the value with tax. Their label covers columns 0 to 6. */
    static const struct doc_cell cells[] = {
        {0, 0, 0, "Универсальный передаточный документ", TITLE},
        {1, 0, 8, "^Doc_NumAdv", TITLE},
        {1, 10, 10, "Страница", TEXT},
        {1, 11, 11, "^PageCount", TEXT},
        {2, 0, 14, "^OrgNameAdv", WRAP},
        {3, 0, 14, "^AddressAdv", WRAP},
        {4, 0, 0, "ИНН/КПП продавца:", TEXT},
        {4, 2, 6, "^INNAdv", TEXT},
        {5, 0, 0, "Грузоотправитель:", TEXT},
        {5, 2, 14, "^SenderAdv", WRAP},
        {6, 0, 0, "Покупатель:", TEXT},
        {6, 2, 14, "^BayerAdv_EX", WRAP},
        {7, 0, 14, "^DocAdv", TEXT},
        {8, 0, 14, "^BayerAdv", WRAP},
        {9, 0, 14, "^BayerAddressAdv", WRAP},
        {10, 0, 0, "ИНН/КПП покупателя:", TEXT},
        {10, 2, 6, "^BayerINNAdv", TEXT},
        {11, 0, 6, "^DocCurNameAdv", TEXT},
        {14, 0, 6, "Всего к оплате", TOTAL},
        {14, 7, 7, "^woVATTT", TOTAL},
        {14, 10, 10, "^VATValTT", TOTAL},
        {14, 11, 11, "^SummOper2TT", TOTAL},
        {15, 9, 9, "В т.ч. НДС:", TEXT},
        {15, 10, 10, "^TotalVAT", TOTAL},
        {17, 0, 0, "Руководитель организации", TEXT},
        {17, 3, 6, "^Chif", TEXT},
        {17, 8, 8, "Главный бухгалтер", TEXT},
        {17, 10, 13, "^Buh", TEXT},
        {18, 0, 0, "Продавец", TEXT},
        {18, 3, 6, "^OrgName", TEXT},
        {18, 8, 8, "Дата отгрузки", TEXT},
        {18, 10, 10, "^Doc_Date", DATE},
    };
    /* The last three numbers are the title row, landscape and the print scale: 12, yes and 80
       percent. The fields after them are left out, so this book gives no widths or heights of its
       own. */
    const struct doc_book book = {"UPD.xlsx", "УПД", cells, COUNT(cells), cols, COUNT(cols), 12, 1, 80};
    doc_write(dir, &book);
}

static void af(const char *dir)
{
    /* There is no column with a line number here, so "^WareName" in the first column marks the
       pattern row. Twelve columns, 0 to 11, set the width of the header fields. */
    static const struct doc_column cols[] = {
        {"Наименование товара (описание выполненных работ, оказанных услуг)", "^WareName", 34, 1},
        {"Единица измерения: код", "^MesName_Code", 7, 0},
        {"Единица измерения: условное обозначение", "^MesName_calc", 10, 0},
        {"Количество (объем)", "^Amount", 9, 0},
        {"Цена (тариф) за единицу измерения", "^Price", 11, 2},
        {"Стоимость товаров без налога - всего", "^woVAT", 12, 2},
        {"Налоговая ставка", "^VAT", 8, 0},
        {"Сумма налога", "^VatVal", 11, 2},
        {"Стоимость товаров с налогом - всего", "^SummWare", 12, 2},
        {"Страна происхождения: код", "^Country_code", 8, 0},
        {"Страна: краткое наименование", "^Country_calc", 12, 1},
        {"Номер таможенной декларации", "^GTD", 16, 1},
    };
    /* With the titles in row 11 and the pattern in row 12, the totals go to row 13: the tax under
       column 7 and the sum with tax under column 8. Column 5, the value without tax, has no total. */
    static const struct doc_cell cells[] = {
        {0, 0, 8, "^Doc_NumAdv", TITLE},
        {1, 0, 11, "^OrgNameAdv", WRAP},
        {2, 0, 11, "^AddressAdv", WRAP},
        {3, 0, 11, "^INNAdv", TEXT},
        {4, 0, 11, "^SenderAdv", WRAP},
        {5, 0, 11, "^RCAdv", WRAP},
        {6, 0, 11, "^DocAdv", TEXT},
        {7, 0, 11, "^BayerAdv", WRAP},
        {8, 0, 11, "^BayerAddressAdv", WRAP},
        {9, 0, 11, "^BayerINNAdv", TEXT},
        {10, 0, 11, "^DocCurNameAdv", TEXT},
        {13, 0, 4, "Всего к оплате", TOTAL},
        {13, 7, 7, "^VATValTT", TOTAL},
        {13, 8, 8, "^SummOper2TT", TOTAL},
        {14, 6, 6, "В т.ч. НДС:", TEXT},
        {14, 7, 7, "^TotalVAT", TOTAL},
        {16, 0, 0, "Руководитель организации", TEXT},
        {16, 1, 3, "^Chif", TEXT},
        {16, 5, 5, "Главный бухгалтер", TEXT},
        {16, 6, 8, "^Buh", TEXT},
        {17, 0, 0, "Индивидуальный предприниматель", TEXT},
        {17, 1, 8, "^PBUL", TEXT},
    };
    const struct doc_book book = {"AF.xlsx", "Счет-фактура", cells, COUNT(cells), cols, COUNT(cols), 11, 1, 85};
    doc_write(dir, &book);
}

/* The invoice for payment is the one book here whose totals are formulas; the other documents with
   a table have markers in that place. */
static void dacc(const char *dir)
{
    static const struct doc_column cols[] = {
        {"№", "^Numb", 5, 0},
        {"Наименование товара", "^WareName", 40, 1},
        {"Ед. изм.", "^MesName", 8, 0},
        {"Кол-во", "^Amount", 9, 0},
        {"Цена (с НДС)", "^Price", 12, 2},
        {"Ставка НДС", "^VAT", 9, 0},
        {"Сумма НДС", "^VATVal", 12, 2},
        {"Без НДС", "^woVAT", 12, 2},
        {"Сумма", "^SummWare", 13, 2},
    };
    /* The sums start at the table's title row, so each row inserted at the pattern row widens them. */
    static const struct doc_cell cells[] = {
        {0, 0, 0, "Получатель:", TEXT},
        {0, 1, 5, "^OrgName", WRAP},
        {1, 0, 0, "ИНН", TEXT},
        {1, 1, 1, "^INN", TEXT},
        {1, 2, 3, "^KPPAdv", TEXT},
        {2, 0, 5, "^AddressAdv", WRAP},
        {3, 0, 0, "Банк", TEXT},
        {3, 1, 5, "^Bank", WRAP},
        {3, 6, 6, "БИК", TEXT},
        {3, 7, 8, "^BIK", TEXT},
        {4, 0, 0, "Р/с", TEXT},
        {4, 1, 5, "^Acc1", TEXT},
        {4, 6, 6, "К/с", TEXT},
        {4, 7, 8, "^Acc2", TEXT},
        {6, 0, 8, "^Doc_NumAdv", TITLE},
        {7, 0, 8, "^customerAdv", WRAP},
        {8, 0, 8, "^PayerAdv", WRAP},
        {12, 0, 5, "Итого:", TOTAL},
        {12, 6, 6, "=SUM(G11:G12)", TOTAL},
        {12, 7, 7, "=SUM(H11:H12)", TOTAL},
        {12, 8, 8, "=SUM(I11:I12)", TOTAL},
        {13, 5, 5, "В т.ч. НДС:", TEXT},
        {13, 6, 6, "^VAT2", TEXT},
        {13, 8, 8, "^TotalVAT", TOTAL},
        {15, 0, 3, "^TotalAmount", TEXT},
        {16, 0, 8, "^TotalSummAdv", WRAP},
        {18, 0, 0, "Руководитель", TEXT},
        {18, 2, 4, "^ChifAdv", TEXT},
        {19, 0, 0, "Главный бухгалтер", TEXT},
        {19, 2, 4, "^BuhAdv", TEXT},
    };
    /* Title row 10 is row 11 in the spreadsheet, and the formulas name it directly as G11, H11 and
       I11. If the table moves, they must be changed by hand. The title inside the summed range
       does no harm, because SUM skips text in the cells it refers to. */
    const struct doc_book book = {"DAcc.xlsx", "Счет", cells, COUNT(cells), cols, COUNT(cols), 10, 0, 90};
    doc_write(dir, &book);
}

/* The power of attorney: the consumer's own INN and address have no plain markers, as "^INN2" and
 * "^Address2" are the second places of the organisation's. */
static void warrant(const char *dir)
{
    /* The second column takes 52 of the 88 characters of total width, and the fields in the header
       begin there, so long names and passport lines get most of the page. */
    static const struct doc_column cols[] = {
        {"№ п/п", "^Numb", 6, 0},
        {"Наименование товаров", "^WareName", 52, 1},
        {"Единица измерения", "^MesName", 14, 0},
        {"Количество (прописью)", "^Amount", 16, 0},
    };
    /* The titles are in row 13 and the pattern in row 14. Row 15 stays empty, and the signature
       block starts at row 16 with the second place of the person's name. */
    static const struct doc_cell cells[] = {
        {0, 0, 3, "^Doc_NumAdv", TITLE},
        {1, 0, 0, "Дата выдачи", TEXT},
        {1, 1, 1, "^Doc_Date", DATE},
        {2, 0, 0, "Действительна по", TEXT},
        {2, 1, 3, "^DateToAdv", TEXT},
        {3, 0, 0, "Организация", TEXT},
        {3, 1, 3, "^OrgNameAdv", WRAP},
        {4, 0, 0, "ИНН", TEXT},
        {4, 1, 1, "^INN", TEXT},
        {4, 2, 2, "ОКПО", TEXT},
        {4, 3, 3, "^OKPO", TEXT},
        {5, 0, 0, "Потребитель", TEXT},
        {5, 1, 3, "^OrgNameAdv2", WRAP},
        {6, 0, 0, "Плательщик", TEXT},
        {6, 1, 3, "^AccAdv", WRAP},
        {7, 0, 0, "Выдана", TEXT},
        {7, 1, 3, "^FIOAdv", WRAP},
        {8, 0, 3, "^Psp", TEXT},
        {9, 0, 3, "^Psp2", WRAP},
        {10, 0, 3, "^Psp3", TEXT},
        {11, 0, 3, "^customerAdv", WRAP},
        {16, 0, 3, "^FIOAdv2", TEXT},
        {17, 0, 1, "Подпись лица, получившего доверенность", TEXT},
        {17, 2, 3, "____________ удостоверяем", TEXT},
        {19, 0, 0, "Руководитель", TEXT},
        {19, 1, 1, "^ChifAdv", TEXT},
        {20, 0, 0, "Главный бухгалтер", TEXT},
        {20, 1, 1, "^BuhAdv", TEXT},
    };
    /* Heights for wrapped fields merged over several columns. Row 6, the payer, gets 36 points,
       half as much again as the other four. */
    static const struct doc_row rows[] = {{3, 24}, {5, 24}, {6, 36}, {9, 24}, {11, 24}};
    /* The widths come before the rows in the struct, so NULL and 0 have to be written out to reach
       the row heights. The column widths come from the table. */
    const struct doc_book book = {"Warrant.xlsx", "Доверенность", cells, COUNT(cells), cols, COUNT(cols), 13, 0, 100,
        NULL, 0, rows, COUNT(rows)};
    doc_write(dir, &book);
}

/* The header's "^VAT" stands above the table, so the table's own "^VAT" is left to the lines. */
static void final_act(const char *dir)
{
    /* Here the sum with tax, column 5, comes before the rate, the tax and the value without tax,
       unlike in the other documents, so the positions of the totals can't be copied from them. */
    static const struct doc_column cols[] = {
        {"№", "^Numb", 5, 0},
        {"Наименование работ, услуг", "^WareName", 36, 1},
        {"Ед. изм.", "^MesName", 8, 0},
        {"Кол-во", "^Amount", 8, 0},
        {"Цена без НДС", "^Price", 11, 2},
        {"Сумма с НДС", "^SummWare", 12, 2},
        {"Ставка НДС", "^VAT", 9, 0},
        {"Сумма НДС", "^VATVAL", 11, 2},
        {"Без НДС", "^woVAT", 12, 2},
    };
    /* The table takes rows 6 and 7. In row 8 the quantity total stands under column 3 and the sum
       under column 5; the tax total is one row lower, under its own column 7. */
    static const struct doc_cell cells[] = {
        {0, 0, 8, "^Doc_NumAdv", WRAP},
        {1, 0, 0, "Исполнитель:", TEXT},
        {1, 1, 8, "^OrgName", WRAP},
        {2, 0, 8, "^AddressAdv", WRAP},
        {3, 0, 8, "^customerAdv", WRAP},
        {4, 0, 0, "Валюта:", TEXT},
        {4, 1, 2, "^DocCurName", TEXT},
        {4, 4, 4, "НДС (%)", TEXT},
        {4, 5, 5, "^VAT", TEXT},
        {8, 0, 2, "Итого:", TOTAL},
        {8, 3, 3, "^AmSum", TOTAL},
        {8, 4, 4, "", TOTAL},
        {8, 5, 5, "^TotalSumm", TOTAL},
        {9, 5, 6, "В т.ч. НДС", TEXT},
        {9, 7, 7, "^TotalVAT", TOTAL},
        {10, 0, 4, "Всего к оплате:", TEXT},
        {10, 5, 5, "^TotalSumm2", TOTAL},
        {11, 0, 8, "^TotalSummAdv", WRAP},
        {12, 0, 8, "Вышеперечисленные услуги выполнены полностью и в срок. Заказчик претензий по объему, "
                   "качеству и срокам оказания услуг не имеет.", WRAP},
        {14, 0, 3, "^performerAdv", TEXT},
        {14, 5, 8, "^CusPersonAdv", TEXT},
    };
    /* Row 0 is listed because this book's title is a wrapped field and may take two lines; rows 11
       and 12 hold the sum in the wide field and the fixed closing sentence. */
    static const struct doc_row rows[] = {{0, 32}, {11, 24}, {12, 24}};
    const struct doc_book book = {"FinalAct.xlsx", "Акт", cells, COUNT(cells), cols, COUNT(cols), 6, 0, 90, NULL, 0,
        rows, COUNT(rows)};
    doc_write(dir, &book);
}

/* The cash order on the left, its tear-off receipt on the right. */
static void pay_in(const char *dir)
{
    /* Columns 0 to 5 belong to the order and 7 to 9 to the receipt. Column 6, 3 characters wide,
       is the gap between them, and no cell is placed in it. */
    static const double widths[] = {14, 14, 12, 12, 12, 12, 3, 14, 14, 14};
    /* Both halves share the same rows, and the markers of the right half end in 2, so a value that
       appears in both has a separate name for each place. */
    static const struct doc_cell cells[] = {
        {0, 0, 5, "^OrgName", TEXT},
        {0, 7, 9, "^OrgName2", TEXT},
        {1, 0, 0, "ОКПО", TEXT},
        {1, 1, 1, "^OKPO", TEXT},
        {1, 7, 9, "КВИТАНЦИЯ", TITLE},
        {2, 0, 2, "ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР", TITLE},
        {2, 3, 3, "^Doc_Num", TEXT},
        {2, 4, 4, "^Doc_Date", DATE},
        {2, 7, 9, "^Doc_NumAdv2", WRAP},
        {3, 0, 0, "Сумма", TEXT},
        {3, 1, 1, "^Summ", TOTAL},
        {3, 2, 2, "НДС (%)", TEXT},
        {3, 3, 3, "^VAT", TEXT},
        {3, 4, 4, "Сумма НДС", TEXT},
        {3, 5, 5, "^VatVal", TOTAL},
        {4, 0, 5, "^From", WRAP},
        {4, 7, 9, "^From2", WRAP},
        {5, 7, 9, "^Doc_DateAdv2", TEXT},
        {6, 0, 1, "Главный бухгалтер", TEXT},
        {6, 2, 5, "^Buh", TEXT},
        {6, 7, 7, "Главный бухгалтер", TEXT},
        {6, 8, 9, "^Buh2", TEXT},
        {7, 0, 1, "Получил кассир", TEXT},
        {7, 2, 5, "^Casser", TEXT},
        {7, 7, 7, "Кассир", TEXT},
        {7, 8, 9, "^Casser2", TEXT},
    };
    /* A height applies to the whole row, so both halves get it: row 4 has 96 points for the two
       payer fields, which wrap in their merged cells. */
    static const struct doc_row rows[] = {{2, 36}, {4, 96}};
    /* NULL, 0 and -1 stand for no columns, no count and no title row; doc_write then skips the
       table and takes the widths from the list instead. */
    const struct doc_book book = {"PayIn.xlsx", "ПКО", cells, COUNT(cells), NULL, 0, -1, 1, 90, widths, COUNT(widths),
        rows, COUNT(rows)};
    doc_write(dir, &book);
}

/* The first "^Doc_Num" cell takes the title, the second the plain number. */
static void offset(const char *dir)
{
    /* Six equal columns let the sheet be split into halves of three, one for each party, in rows 9
       to 12. */
    static const double widths[] = {16, 16, 16, 16, 16, 16};
    /* "^Doc_Num" stands twice, in row 0 and in row 2, and the order of these two places matters:
       the title must stay above the plain number. */
    static const struct doc_cell cells[] = {
        {0, 0, 5, "^Doc_Num", TITLE},
        {1, 0, 5, "^Doc_DateAdv", TEXT},
        {2, 0, 0, "Номер акта:", TEXT},
        {2, 1, 1, "^Doc_Num", TEXT},
        {2, 3, 3, "Валюта:", TEXT},
        {2, 4, 4, "^DocCurName", TEXT},
        {3, 0, 5, "^OrgNameAdv1", WRAP},
        {4, 0, 5, "^Doc1", WRAP},
        {5, 0, 5, "^OrgNameAdv2", WRAP},
        {6, 0, 5, "^Doc2", WRAP},
        {7, 0, 3, "Стороны договорились зачесть взаимные требования на сумму", TEXT},
        {7, 4, 5, "^SummAdv", TEXT},
        {9, 0, 2, "^OrgName1", WRAP},
        {9, 3, 5, "^OrgName2", WRAP},
        {10, 0, 2, "^Post1", TEXT},
        {10, 3, 5, "^Post2", TEXT},
        {11, 0, 2, "^Name1", TEXT},
        {11, 3, 5, "^Name2", TEXT},
        {12, 0, 2, "____________________", TEXT},
        {12, 3, 5, "____________________", TEXT},
    };
    /* Rows 4 and 6, which hold the parties' documents, get 36 points, more than the 24 given to
       the names. */
    static const struct doc_row rows[] = {{3, 24}, {4, 36}, {5, 24}, {6, 36}, {9, 24}};
    const struct doc_book book = {"Offset.xlsx", "Акт взаимозачета", cells, COUNT(cells), NULL, 0, -1, 0, 100, widths,
        COUNT(widths), rows, COUNT(rows)};
    doc_write(dir, &book);
}

/* The header is short, so the table begins at row 4, higher than in the other documents.
   Everything from the totals in row 6 down belongs to the signatures and to the counts of sheets,
   items and weight. */
static void waybill(const char *dir)
{
    /* The table grows from "^Code", its first column. */
    static const struct doc_column cols[] = {
        {"Код продукции", "^Code", 10, 0},
        {"Номер прейскуранта", "^PRCNum", 10, 0},
        {"Артикул", "^Articul", 9, 0},
        {"Количество", "^Amount", 8, 0},
        {"^PriceCol", "^Price", 10, 2},
        {"Наименование продукции, товара", "^WareName", 30, 1},
        {"Единица измерения", "^MesName", 7, 0},
        {"Вид упаковки", "^PackType", 9, 1},
        {"Количество мест", "^PalaceCount", 7, 0},
        {"Масса, т", "^Brutto", 8, 0},
        {"^SummCol", "^SummWare", 11, 2},
        {"Номер по складской картотеке", "^CardNum", 12, 0},
    };
    /* The totals stand under columns 8, 9 and 10: places, weight and sum. The weight appears again
       in row 11 as "^Brutto2", a name of its own, as the one in the totals row is "^Brutto1". */
    static const struct doc_cell cells[] = {
        {0, 0, 4, "Товарно-транспортная накладная №", TITLE},
        {0, 5, 5, "^Doc_Num", TITLE},
        {0, 7, 8, "Дата составления", TEXT},
        {0, 9, 11, "^Doc_DateAdv1", TEXT},
        {1, 0, 0, "Грузоотправитель", TEXT},
        {1, 1, 9, "^OrgNameAdv", WRAP},
        {1, 10, 10, "ОКПО", TEXT},
        {1, 11, 11, "^OKPO", TEXT},
        {2, 0, 0, "Грузополучатель", TEXT},
        {2, 1, 11, "^RCAdv", WRAP},
        {3, 0, 0, "Плательщик", TEXT},
        {3, 1, 11, "^PayerAdv", WRAP},
        {6, 0, 7, "Итого", TOTAL},
        {6, 8, 8, "^PalaceCountSS", TOTAL},
        {6, 9, 9, "^Brutto1", TOTAL},
        {6, 10, 10, "^SummOper2TT", TOTAL},
        {8, 0, 2, "Накладная имеет приложение на", TEXT},
        {8, 3, 5, "^PageCount", TEXT},
        {8, 6, 7, "листах", TEXT},
        {9, 0, 2, "и содержит", TEXT},
        {9, 3, 5, "^NumCount", TEXT},
        {9, 6, 9, "порядковых номеров записей", TEXT},
        {10, 0, 2, "Всего наименований", TEXT},
        {10, 3, 5, "^NameCount", TEXT},
        {11, 0, 2, "Масса груза (брутто), т", TEXT},
        {11, 3, 5, "^BruttoAdv1", TEXT},
        {11, 6, 6, "^Brutto2", TEXT},
        {12, 0, 2, "Масса груза (брутто) прописью", TEXT},
        {12, 3, 7, "^BruttoAdv2", TEXT},
        {13, 0, 11, "^TotalSummAdv", WRAP},
        {15, 0, 0, "Отпуск разрешил", TEXT},
        {15, 1, 3, "^Checker_post", TEXT},
        {15, 4, 5, "^Checker_Name", TEXT},
        {15, 7, 8, "Главный бухгалтер", TEXT},
        {15, 9, 11, "^Buh", TEXT},
        {16, 0, 0, "Отпуск произвел", TEXT},
        {16, 1, 3, "^Puter_post", TEXT},
        {16, 4, 5, "^Puter_Name", TEXT},
        {16, 7, 8, "Дата", TEXT},
        {16, 9, 11, "^Doc_DateAdv2", TEXT},
    };
    /* Titles in row 4, pattern in row 5, landscape at 85 percent. The title row holds two markers,
       "^PriceCol" and "^SummCol", so it too must be filled in, and not just the pattern row. */
    const struct doc_book book = {"WayBill.xlsx", "ТТН", cells, COUNT(cells), cols, COUNT(cols), 4, 1, 85};
    doc_write(dir, &book);
}

static void inv(const char *dir)
{
    /* Fourteen columns, 0 to 13. Four of the titles are markers, those of the price and of the
       three sums, so their wording is supplied together with the data. */
    static const struct doc_column cols[] = {
        {"№ п/п", "^Numb", 5, 0},
        {"Наименование товара", "^WareName", 28, 1},
        {"Ед. изм.", "^MesName", 7, 0},
        {"Код по ОКЕИ", "^MesCode", 6, 0},
        {"Вид упаковки", "^PackType", 9, 1},
        {"Количество в одном месте", "^AmountInPalace", 8, 0},
        {"Мест, штук", "^PalaceCount", 7, 0},
        {"Масса брутто", "^Brutto", 8, 0},
        {"Количество", "^Amount", 9, 0},
        {"^PriceCol", "^Price", 10, 2},
        {"^SummColwoVAT", "^woVAT", 11, 2},
        {"Ставка НДС, %", "^VAT", 7, 0},
        {"^SummVat", "^VATVal", 10, 2},
        {"^SummCol", "^SummWare", 11, 2},
    };
    /* "^VAT" stands in row 7 as well as in the pattern row. As in the act, the header's place
       comes first from the top, and the lines keep the second one. The totals in row 11 are under
       columns 8, 10, 12 and 13. */
    static const struct doc_cell cells[] = {
        {0, 0, 4, "Товарная накладная №", TITLE},
        {0, 5, 6, "^Doc_Num", TITLE},
        {0, 7, 7, "от", TEXT},
        {0, 8, 9, "^Doc_Date", DATE},
        {1, 0, 1, "Грузоотправитель", TEXT},
        {1, 2, 13, "^OrgNameAdv", WRAP},
        {2, 0, 1, "Подразделение", TEXT},
        {2, 2, 6, "^Dept", TEXT},
        {2, 7, 7, "ОКПО", TEXT},
        {2, 8, 9, "^OKPO", TEXT},
        {2, 10, 10, "ОКПД", TEXT},
        {2, 11, 13, "^OKPD", TEXT},
        {3, 0, 1, "Грузополучатель", TEXT},
        {3, 2, 13, "^RCAdv", WRAP},
        {4, 0, 1, "Поставщик", TEXT},
        {4, 2, 13, "^OrgNameAdv2", WRAP},
        {5, 0, 1, "Плательщик", TEXT},
        {5, 2, 13, "^PayerAdv", WRAP},
        {6, 0, 1, "Основание", TEXT},
        {6, 2, 6, "^Base", TEXT},
        {6, 7, 7, "№", TEXT},
        {6, 8, 9, "^Base_Num", TEXT},
        {6, 10, 10, "дата", TEXT},
        {6, 11, 12, "^Base_Date", DATE},
        {7, 0, 1, "Ставка НДС, %", TEXT},
        {7, 2, 3, "^VAT", TEXT},
        {11, 0, 7, "Итого", TOTAL},
        {11, 8, 8, "^AmountTT", TOTAL},
        {11, 10, 10, "^woVATTT", TOTAL},
        {11, 12, 12, "^TotalVAT", TOTAL},
        {11, 13, 13, "^SummOper2TT", TOTAL},
        {13, 0, 3, "Накладная имеет приложение на", TEXT},
        {13, 4, 6, "^PageCount", TEXT},
        {13, 7, 8, "листах", TEXT},
        {14, 0, 3, "и содержит", TEXT},
        {14, 4, 6, "^WareCount", TEXT},
        {14, 7, 10, "порядковых номеров записей", TEXT},
        {15, 0, 13, "^TotalSummAdv", WRAP},
        {17, 0, 1, "Отпуск разрешил", TEXT},
        {17, 2, 4, "^Chif_Post", TEXT},
        {17, 5, 7, "^Chif_FIO", TEXT},
        {17, 9, 10, "Главный бухгалтер", TEXT},
        {17, 11, 13, "^Buh", TEXT},
        {18, 0, 1, "Отпуск произвел", TEXT},
        {18, 2, 4, "^Puter_post", TEXT},
        {18, 5, 7, "^Puter_Name", TEXT},
        {18, 9, 10, "Дата", TEXT},
        {18, 11, 12, "^Puter_Date", DATE},
    };
    /* Title row 9 leaves row 8 empty between the header and the table, and the pattern is in row
       10. The totals and signatures are placed by fixed row numbers, so a longer header means
       moving them too. */
    const struct doc_book book = {"Inv.xlsx", "Накладная", cells, COUNT(cells), cols, COUNT(cols), 9, 1, 85};
    doc_write(dir, &book);
}

/* The smallest of the books with a table: four columns, no prices and no sums. The only figure
   under the table is the total amount, in row 8, right below the pattern row. */
static void whord(const char *dir)
{
    static const struct doc_column cols[] = {
        {"№", "^Numb", 5, 0},
        {"Наименование", "^WareName", 58, 1},
        {"Ед. изм.", "^MesName", 9, 0},
        {"Кол-во", "^Amount", 10, 0},
    };
    static const struct doc_cell cells[] = {
        {0, 0, 3, "^Doc_NumAdv", TITLE},
        {1, 0, 3, "^PayerAdv", WRAP},
        {2, 0, 3, "^DateAdv", TEXT},
        {3, 0, 3, "^ExpeditorAdv", TEXT},
        {4, 0, 3, "^User", TEXT},
        {8, 0, 3, "^TotalAmount", TEXT},
        {10, 0, 3, "^OpComment", WRAP},
    };
    /* Titles in row 6 and the pattern in row 7, portrait at full size. The comment field in row 10
       is wrapped, but no height is given for it. */
    const struct doc_book book = {"WHOrd.xlsx", "Заявка", cells, COUNT(cells), cols, COUNT(cols), 6, 0, 100};
    doc_write(dir, &book);
}

int main(int argc, char **argv)
{
    /* Arguments after the first are not read. The folder is joined to the file names with a slash,
       so it can be given without one at the end. */
    const char *dir = argc > 1 ? argv[1] : ".";
    /* Each call opens and closes its own workbook and shares nothing with the others, so their
       order is free. A new document needs its function and a call here. */
    sample(dir);
    upd(dir);
    af(dir);
    dacc(dir);
    warrant(dir);
    final_act(dir);
    pay_in(dir);
    offset(dir);
    waybill(dir);
    inv(dir);
    whord(dir);
    return 0;
}
