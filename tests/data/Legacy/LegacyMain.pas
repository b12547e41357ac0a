unit LegacyMain;

interface

uses
  Forms;

type
  TfrmLegacy = class(TForm)
  private
    FTotal: Integer;
  end;

var
  frmLegacy: TfrmLegacy;

implementation

procedure Count(Form: TfrmLegacy);
begin
  Form.FTotal := Form.FTotal + 1;
end;

end.
