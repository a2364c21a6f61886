-- Period closing: the first day still open for editing in a business. Every
-- operation dated before it is blocked; no operation may be added, changed or
-- moved there. NULL: no period closed.
ALTER TABLE business ADD COLUMN IF NOT EXISTS closed_to date;
