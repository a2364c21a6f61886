-- The operational day keeps, besides the open day, the last closed day, to
-- which cancelling an opening returns.
ALTER TABLE business_day ADD COLUMN IF NOT EXISTS lastclosed date;
