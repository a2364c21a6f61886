/* Writes the project's own template workbooks into the folder given as the
 * first argument (default: the current folder).
 *   cc docs_templ/make_templates.c -lxlsxwriter -o /tmp/make_templates
 *   /tmp/make_templates docs_templ
 * Markers: a cell whose whole text is "^" and a field name; the row holding
 * "^Numb" is the pattern row of the lines table. */
#include <stdio.h>
#include <string.h>
#include <xlsxwriter.h>

static void sample(const char *dir)
{
    char path[1024];
    snprintf(path, sizeof path, "%s/TemplateSample.xlsx", dir);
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
    format_set_align(wrap, LXW_ALIGN_VERTICAL_TOP);
    format_set_font_name(wrap, "Arial");
    format_set_font_size(wrap, 10);
    lxw_format *money = workbook_add_format(wb);
    format_set_border(money, LXW_BORDER_THIN);
    format_set_num_format(money, "#,##0.00");
    format_set_font_name(money, "Arial");
    format_set_font_size(money, 10);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy");

    worksheet_set_column(ws, 0, 0, 6, NULL);
    worksheet_set_column(ws, 1, 1, 30, NULL);
    worksheet_set_column(ws, 2, 4, 12, NULL);

    /* Header fields. */
    worksheet_write_string(ws, 0, 0, "Счет №", bold);
    worksheet_write_string(ws, 0, 1, "^Num", NULL);
    worksheet_write_string(ws, 0, 2, "от", NULL);
    worksheet_write_string(ws, 0, 3, "^DocDate", NULL);
    worksheet_write_string(ws, 1, 0, "Организация:", NULL);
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
    worksheet_write_string(ws, 4, 3, "^Signer3", NULL);
    worksheet_write_string(ws, 5, 0, "Оплачен", NULL);
    worksheet_write_string(ws, 5, 1, "^Paid", NULL);
    worksheet_write_string(ws, 6, 0, "Текст ^OrgName", NULL);
    worksheet_write_string(ws, 6, 3, "^PayDate", date);

    /* Lines table: header in row 9, pattern in row 10, total below. */
    worksheet_write_string(ws, 8, 0, "№", head);
    worksheet_merge_range(ws, 8, 1, 8, 2, "Наименование", head);
    worksheet_write_string(ws, 8, 3, "Кол-во", head);
    worksheet_write_string(ws, 8, 4, "Сумма", head);
    worksheet_write_string(ws, 9, 0, "^Numb", cell);
    worksheet_merge_range(ws, 9, 1, 9, 2, "^WareName", wrap);
    worksheet_write_string(ws, 9, 3, "^Qty", cell);
    worksheet_write_string(ws, 9, 4, "^Summ", money);
    worksheet_write_string(ws, 10, 3, "Итого", bold);
    worksheet_write_string(ws, 10, 4, "^Total", money);
    worksheet_merge_range(ws, 12, 0, 12, 2, "Руководитель ____________", NULL);
    worksheet_set_row(ws, 12, 20, NULL);

    workbook_close(wb);
}

int main(int argc, char **argv)
{
    sample(argc > 1 ? argv[1] : ".");
    return 0;
}
