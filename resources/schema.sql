-- Every table of the shop's database. Text compares without case, as the shop's
-- original database did; money, quantities and points default to 0.
CREATE TABLE schema_version (version INTEGER NOT NULL);

CREATE TABLE bm_yg (
    BM TEXT COLLATE NOCASE NOT NULL,
    MC TEXT COLLATE NOCASE,
    DLMC TEXT COLLATE NOCASE,
    MM TEXT COLLATE NOCASE,
    QX1 TEXT COLLATE NOCASE,
    QX2 TEXT COLLATE NOCASE,
    QX3 TEXT COLLATE NOCASE,
    QX4 TEXT COLLATE NOCASE,
    QXQT TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX ux_bm_yg_bm ON bm_yg (BM);

CREATE TABLE GG_XZ (
    CZY TEXT COLLATE NOCASE,
    LX TEXT COLLATE NOCASE,
    RQ TEXT COLLATE NOCASE,
    XH INTEGER NOT NULL DEFAULT 0
);
