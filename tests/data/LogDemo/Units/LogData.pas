unit LogData;

interface

uses
  System.SysUtils, System.Classes;

type
  TdmLogData = class(TDataModule)
  end;

var
  dmLogData: TdmLogData;

implementation

{$R *.dfm}

end.
