program Greeter;

uses
  Vcl.Forms,
  GreeterMain in 'GreeterMain.pas' {frmGreeter};

{$R *.res}

begin
  Application.Initialize;
  Application.MainFormOnTaskbar := True;
  Application.CreateForm(TfrmGreeter, frmGreeter);
  Application.Run;
end.
