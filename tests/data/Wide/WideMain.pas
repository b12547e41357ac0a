unit WideMain;

interface

uses
  System.SysUtils, Vcl.Forms, Vcl.StdCtrls;

type
  TfrmWide = class(TForm)
    btnGrow: TButton;
    procedure btnGrowClick(Sender: TObject);
  private
    FTotal: Integer;
  end;

var
  frmWide: TfrmWide;

implementation

{$R *.dfm}

procedure TfrmWide.btnGrowClick(Sender: TObject);
begin
  Inc(FTotal, 2);
  btnGrow.Caption := IntToStr(FTotal);
end;

end.
