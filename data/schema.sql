-- The tables of Karvelin's databases, in one place.
--
-- Two sections, each starting with a marker line that the data tool splits on:
--   "-- @reference"  the reference database "Karvelin.sqlite" beside the program;
--   "-- @monitoring" the fourteen monitoring tables. The sample workbook's
--                    worksheets take their names and columns from these.
--
-- Types keep the Access spellings (TEXT(n), FLOAT, DATE, INTEGER) so that one
-- conversion by declared type serves every write. Text is compared without
-- letter case, as the lookups expect ('PH' finds 'pH'). Dates are REAL day
-- counts from 1899-12-30.

-- @reference
PRAGMA application_id = 1263687244;  -- 0x4B52564C, "KRVL": a file Karvelin made

CREATE TABLE [Standard] (
  [Parameter] TEXT(10) COLLATE NOCASE,
  [LongName]  TEXT(68) COLLATE NOCASE,
  [ShortName] TEXT(10) COLLATE NOCASE,
  [Unit]      TEXT(12) COLLATE NOCASE,
  [RecLow]    FLOAT,
  [RecHigh]   FLOAT,
  [AbsHigh]   FLOAT,
  [AbsLow]    FLOAT
);
CREATE INDEX [Standard_Parameter] ON [Standard] ([Parameter]);

CREATE TABLE [WR_Rain] (
  [YEAR]    FLOAT,
  [ZONE]    TEXT(255) COLLATE NOCASE,
  [PER_OCT] FLOAT, [PER_NOV] FLOAT, [PER_DEC] FLOAT, [PER_JAN] FLOAT,
  [PER_FEB] FLOAT, [PER_MAR] FLOAT, [PER_APR] FLOAT, [PER_MAY] FLOAT,
  [PER_JUN] FLOAT, [PER_JUL] FLOAT, [PER_AUG] FLOAT, [PER_SEP] FLOAT
);
CREATE INDEX [WR_Rain_ZONE] ON [WR_Rain] ([ZONE], [YEAR]);

CREATE TABLE [WR_Flow] (
  [YEAR]    FLOAT,
  [NAME]    TEXT(255) COLLATE NOCASE,
  [VAL_OCT] FLOAT, [VAL_NOV] FLOAT, [VAL_DEC] FLOAT, [VAL_JAN] FLOAT,
  [VAL_FEB] FLOAT, [VAL_MAR] FLOAT, [VAL_APR] FLOAT, [VAL_MAY] FLOAT,
  [VAL_JUN] FLOAT, [VAL_JUL] FLOAT, [VAL_AUG] FLOAT, [VAL_SEP] FLOAT
);
CREATE INDEX [WR_Flow_NAME] ON [WR_Flow] ([NAME], [YEAR]);

CREATE TABLE [SusInputs] (
  [ID]           INTEGER,
  [Input]        TEXT(255) COLLATE NOCASE,
  [Func]         TEXT(255) COLLATE NOCASE,
  [Desc]         TEXT(100) COLLATE NOCASE,
  [X0]           FLOAT,
  [X1]           FLOAT,
  [Favourable]   FLOAT,
  [Unfavourable] FLOAT
);
CREATE INDEX [SusInputs_ID] ON [SusInputs] ([ID]);

CREATE TABLE [SusRules] (
  [Drawdown]    TEXT(15) COLLATE NOCASE,
  [BlowYield]   TEXT(15) COLLATE NOCASE,
  [PumpingRate] TEXT(15) COLLATE NOCASE,
  [AquiferType] TEXT(15) COLLATE NOCASE,
  [Recharge]    TEXT(15) COLLATE NOCASE,
  [Weight]      FLOAT
);

-- @monitoring
CREATE TABLE [Site Info] ([SiteName] TEXT(50) COLLATE NOCASE, [AltName] TEXT(50) COLLATE NOCASE, [Xcoord] FLOAT, [Ycoord] FLOAT, [Zcoord] FLOAT, [SiteType] TEXT(1) COLLATE NOCASE, [Standard] TEXT(50) COLLATE NOCASE, [Comment] TEXT(255) COLLATE NOCASE);
CREATE TABLE [Site Standard] ([Standard] TEXT(50) COLLATE NOCASE, [Parameter] TEXT(50) COLLATE NOCASE, [AbsHigh] FLOAT, [RecHigh] FLOAT, [RecLow] FLOAT, [AbsLow] FLOAT);
-- The eight fixed columns, then the sample workbook's chemistry parameters.
CREATE TABLE [Time Chemistry] ([Flag] TEXT(1) COLLATE NOCASE, [SiteName] TEXT(50) COLLATE NOCASE, [DateTimeMeas] DATE, [pH] FLOAT, [EC mS/m] FLOAT, [TDS mg/L] FLOAT, [MAlk mg/L] FLOAT, [PAlk mg/L] FLOAT, [Ca mg/l] FLOAT, [Mg mg/l] FLOAT, [Na mg/l] FLOAT, [K mg/l] FLOAT, [Cl mg/l] FLOAT, [SO4 mg/l] FLOAT, [NO3 mg/l] FLOAT, [F mg/l] FLOAT);
CREATE TABLE [Time Waterlevel] ([SiteName] TEXT(50) COLLATE NOCASE, [DateTimeMeas] DATE, [WaterLevel mbgl] FLOAT, [Flag] TEXT(1) COLLATE NOCASE, [Comment] TEXT(255) COLLATE NOCASE);
CREATE TABLE [Time Rainfall] ([SiteName] TEXT(50) COLLATE NOCASE, [DateTimeMeas] DATE, [Rainfall mm] FLOAT, [Flag] TEXT(1) COLLATE NOCASE, [Comment] TEXT(255) COLLATE NOCASE);
CREATE TABLE [Time Flow] ([SiteName] TEXT(50) COLLATE NOCASE, [DateTimeMeas] DATE, [Flow m3] FLOAT, [Flag] TEXT(1) COLLATE NOCASE, [Comment] TEXT(255) COLLATE NOCASE);
CREATE TABLE [Time Discharge] ([SiteName] TEXT(50) COLLATE NOCASE, [DateTimeMeas] DATE, [Discharge m3] FLOAT, [Flag] TEXT(1) COLLATE NOCASE, [Comment] TEXT(255) COLLATE NOCASE);
CREATE TABLE [Meter Discharge] ([SiteName] TEXT(50) COLLATE NOCASE, [DateTimeMeas] DATE, [MeterReading] FLOAT, [ConversionFactor] FLOAT, [Flag] TEXT(1) COLLATE NOCASE, [Comment] TEXT(255) COLLATE NOCASE);
CREATE TABLE [Time File] ([SiteName] TEXT(50) COLLATE NOCASE, [DateTimeMeas] DATE, [Title] TEXT(50) COLLATE NOCASE, [Path] TEXT(255) COLLATE NOCASE, [Flag] TEXT(1) COLLATE NOCASE, [Comment] TEXT(255) COLLATE NOCASE);
CREATE TABLE [BH Info] ([SiteName] TEXT(50) COLLATE NOCASE, [Collar m] FLOAT, [S] FLOAT, [T m2/d] FLOAT, [BlowYield L/s] FLOAT, [StaticLevel mbgl] FLOAT, [WaterStrike mbgl] FLOAT, [Abstraction L/s] FLOAT, [Increment L/s] FLOAT, [Time days] FLOAT, [Pump hrs/day] FLOAT, [Comment] TEXT(255) COLLATE NOCASE);
CREATE TABLE [BH Params] ([SiteName] TEXT(50) COLLATE NOCASE, [DateTimeMeas] DATE, [Depth mbgl] FLOAT, [DO] FLOAT, [ORP] FLOAT, [SPCOND] FLOAT, [Temp] FLOAT);
CREATE TABLE [BH Geology] ([SiteName] TEXT(50) COLLATE NOCASE, [DateTimeMeas] DATE, [DepthTop m] FLOAT, [DepthBot m] FLOAT, [Lcode] TEXT(4) COLLATE NOCASE);
CREATE TABLE [BH Yield] ([SiteName] TEXT(50) COLLATE NOCASE, [DateTimeMeas] DATE, [DepthTop m] FLOAT, [DepthBot m] FLOAT, [Yield L/s] TEXT(4) COLLATE NOCASE);
CREATE TABLE [Pump Test] ([SiteName] TEXT(50) COLLATE NOCASE, [ObsSiteName] TEXT(50) COLLATE NOCASE, [PumpMethod] TEXT(1) COLLATE NOCASE, [DateTimeStart] DATE, [DateTimeMeas] DATE, [WaterLevel mbgl] FLOAT, [PumpRate L/s] FLOAT);
