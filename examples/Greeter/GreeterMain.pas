unit GreeterMain;

interface

uses
  System.SysUtils, System.Classes, Vcl.Controls, Vcl.Forms, Vcl.StdCtrls;

type
  TfrmGreeter = class(TForm)
    Edit1: TEdit;
    btnGreet: TButton;
    lblGreeting: TLabel;
    procedure btnGreetClick(Sender: TObject);
  private
    FName: string;
    FCount: Integer;
    function Greeting: string;
  end;

var
  frmGreeter: TfrmGreeter;

implementation

{$R *.dfm}

function TfrmGreeter.Greeting: string;
begin
  Result := 'Hello, ' + FName + '!';
end;

procedure TfrmGreeter.btnGreetClick(Sender: TObject);
begin
  FName := Edit1.Text;
  Inc(FCount);
  lblGreeting.Caption := Greeting;
  Self.Caption := Format('Greeter (%d)', [FCount]);
end;

end.
