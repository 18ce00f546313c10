-- The database delivered with the program: its six tables and three saved
-- queries. The program never creates a table; at its first start it adds the
-- views it needs itself (the schema upgrade).
--
-- Counter keys never hand out the id of a deleted row (AUTOINCREMENT): documents
-- keep the id of their contact, and a new contact must not inherit them.
-- Text compares without regard to case (NOCASE), as the program's queries expect.
-- Amounts are CURRENCY (four decimals), dates DATETIME stored as
-- 'yyyy-mm-dd hh:mm:ss' (a time alone on 1899-12-30).

PRAGMA journal_mode = WAL;

CREATE TABLE [Fatture Dati] (
    IDFattura INTEGER PRIMARY KEY AUTOINCREMENT,
    Numero VARCHAR(20) COLLATE NOCASE,
    IDTipoDocumento INT,
    IDContatto INT,
    Data DATETIME,
    IDCausale INT,
    DataSpedizione DATETIME,
    Corriere VARCHAR(255) COLLATE NOCASE,
    Scadenza DATETIME,
    Stato VARCHAR(255) COLLATE NOCASE,
    Costospedizione CURRENCY,
    [Proprietà] VARCHAR(10) COLLATE NOCASE,
    Indirizzo VARCHAR(255) COLLATE NOCASE,
    [Città] VARCHAR(255) COLLATE NOCASE,
    Provincia VARCHAR(50) COLLATE NOCASE,
    CAP VARCHAR(50) COLLATE NOCASE,
    PartitaIVA VARCHAR(50) COLLATE NOCASE,
    Pagamento VARCHAR(255) COLLATE NOCASE,
    Colli SMALLINT,
    Ora DATETIME,
    Porto VARCHAR(255) COLLATE NOCASE,
    Riferimento TEXT COLLATE NOCASE,
    Preventivo SMALLINT DEFAULT 0,
    TotaleFattura CURRENCY DEFAULT 0,
    Posizione VARCHAR(50) COLLATE NOCASE,
    DestinazioneAggiuntiva_RagioneSociale VARCHAR(255) COLLATE NOCASE,
    DestinazioneAggiuntiva_Indirizzo VARCHAR(255) COLLATE NOCASE,
    [DestinazioneAggiuntiva_Cittá] VARCHAR(255) COLLATE NOCASE,
    DestinazioneAggiuntiva_Provincia VARCHAR(50) COLLATE NOCASE,
    DestinazioneAggiuntiva_CAP VARCHAR(50) COLLATE NOCASE,
    DirezioneContabile INT,
    Intestazione1 VARCHAR(255) COLLATE NOCASE,
    Intestazione2 VARCHAR(255) COLLATE NOCASE,
    Intestazione3 VARCHAR(255) COLLATE NOCASE,
    Intestazione4 VARCHAR(255) COLLATE NOCASE,
    Intestazione5 VARCHAR(255) COLLATE NOCASE,
    Intestazione6 VARCHAR(255) COLLATE NOCASE,
    Intestazione7 VARCHAR(255) COLLATE NOCASE,
    Intestazione8 VARCHAR(255) COLLATE NOCASE,
    Intestazione9 VARCHAR(255) COLLATE NOCASE,
    Intestazione10 VARCHAR(255) COLLATE NOCASE
);
CREATE INDEX [Fatture Dati_Data] ON [Fatture Dati] (Data DESC, IDFattura DESC);
CREATE INDEX [Fatture Dati_DataOra] ON [Fatture Dati] (Data DESC, Ora DESC);
CREATE INDEX [Fatture Dati_Numero] ON [Fatture Dati] (Numero);
CREATE INDEX [Fatture Dati_IDContatto] ON [Fatture Dati] (IDContatto);

CREATE TABLE [Fatture Prestazioni] (
    IDProdottuUscita INTEGER PRIMARY KEY AUTOINCREMENT,
    IDFattura INT,
    Codice VARCHAR(50) COLLATE NOCASE,
    Descrizione VARCHAR(255) COLLATE NOCASE,
    [Quantità] DOUBLE,
    PubblicosenzaIVA DOUBLE,
    Sconto DOUBLE,
    IVA DOUBLE,
    PrezzoUnitario DOUBLE,
    IVA_calcolata DOUBLE,
    Prezzofinalenoiva DOUBLE,
    Prezzofinaleivato DOUBLE,
    Note TEXT COLLATE NOCASE
);
CREATE INDEX [Fatture Prestazioni_IDFattura] ON [Fatture Prestazioni] (IDFattura);
-- The lines window's pickers list the distinct codes and descriptions in order.
CREATE INDEX [Fatture Prestazioni_Codice] ON [Fatture Prestazioni] (Codice);
CREATE INDEX [Fatture Prestazioni_Descrizione] ON [Fatture Prestazioni] (Descrizione);

CREATE TABLE [Fatture Pagamenti] (
    IDFatturaPagamento INTEGER PRIMARY KEY AUTOINCREMENT,
    IDFattura INT,
    ImportoFrazionato CURRENCY,
    ScadenzaPagamentoFrazionato DATETIME,
    Pagamento VARCHAR(255) COLLATE NOCASE,
    Posizione VARCHAR(50) COLLATE NOCASE,
    Note TEXT COLLATE NOCASE
);
CREATE INDEX [Fatture Pagamenti_IDFattura] ON [Fatture Pagamenti] (IDFattura);

CREATE TABLE [Elenco Contatti] (
    IDContatto INTEGER PRIMARY KEY AUTOINCREMENT,
    RagioneSociale VARCHAR(255) COLLATE NOCASE,
    TipoContatto VARCHAR(15) COLLATE NOCASE,
    IndirizzoWEB VARCHAR(50) COLLATE NOCASE,
    IndirizzoPostaElettronica VARCHAR(50) COLLATE NOCASE,
    Indirizzo VARCHAR(255) COLLATE NOCASE,
    [Città] VARCHAR(50) COLLATE NOCASE,
    Provincia VARCHAR(4) COLLATE NOCASE,
    CAP VARCHAR(5) COLLATE NOCASE,
    Nazione VARCHAR(50) COLLATE NOCASE,
    PartitaIVA VARCHAR(20) COLLATE NOCASE,
    NumeroTelefono VARCHAR(30) COLLATE NOCASE,
    NumeroFax VARCHAR(30) COLLATE NOCASE,
    Nota VARCHAR(50) COLLATE NOCASE
);
CREATE INDEX [Elenco Contatti_RagioneSociale] ON [Elenco Contatti] (RagioneSociale);

CREATE TABLE [Elenco Causali] (
    IDCausale INTEGER PRIMARY KEY AUTOINCREMENT,
    Causale VARCHAR(50) COLLATE NOCASE
);

CREATE TABLE [Elenco Documenti] (
    IDTipoDocumento INTEGER PRIMARY KEY AUTOINCREMENT,
    TipoDocumento VARCHAR(255) COLLATE NOCASE
);

-- Saved queries read by the program. They stand on views that the first start
-- creates; until then they cannot be opened, as a query over a missing view.
CREATE VIEW [IVA_Partita] AS
    SELECT Data, IVA_Calcolata, IVA_Storno, Codice, Provenienza, Numero, IVA, base_imponibile,
           Prezzofinaleivato, Tipo_IVA_IO, IDFattura
    FROM IVA_Partita_non_ordinata
    ORDER BY Data;

CREATE VIEW [Scadenzario] AS
    SELECT Numero, RagioneSociale, Data, Scadenza, [GG mancanti], TotaleFattura, TipoDocumento,
           Pagamento, Posizione, [Proprietà]
    FROM Scadenzario_Documenti
    ORDER BY Scadenza;

CREATE VIEW [Vista su Fatture Pagamenti] AS
    SELECT IDFatturaPagamento, IDFattura, ImportoFrazionato, ScadenzaPagamentoFrazionato,
           Pagamento, Posizione, Note
    FROM [Fatture Pagamenti]
    ORDER BY ScadenzaPagamentoFrazionato, IDFatturaPagamento;
