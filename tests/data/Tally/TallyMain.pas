unit TallyMain;

interface

uses
  System.SysUtils, Vcl.Forms, Vcl.StdCtrls;

type
  TfrmTally = class(TForm)
    btnCount: TButton;
    procedure btnCountClick(Sender: TObject);
  private
    FTotal: Integer;
  end;

var
  frmTally: TfrmTally;

implementation

{$R *.dfm}

procedure TfrmTally.btnCountClick(Sender: TObject);
begin
  Inc(FTotal);
  btnCount.Caption := IntToStr(FTotal);
end;

end.
