unit MainForm;

interface

uses
  Winapi.Windows, System.SysUtils, System.Classes, Vcl.Controls, Vcl.Forms, Vcl.StdCtrls;

type
  TfrmMain = class(TForm)
    btnGreet: TButton;
    procedure btnGreetClick(Sender: TObject);
  end;

var
  frmMain: TfrmMain;

implementation

{$R *.dfm}

uses
  LogHelpers;

procedure TfrmMain.btnGreetClick(Sender: TObject);
var
  iCount: Integer;
begin
  iCount := GreetingCount;
  Caption := Format('Greeted %d times', [iCount]);
end;

end.
