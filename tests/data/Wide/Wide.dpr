program Wide;

uses
  Vcl.Forms,
  CodeSiteLogging,
  WideMain in 'WideMain.pas' {frmWide};

{$R *.res}

begin
  Application.Initialize;
  Application.CreateForm(TfrmWide, frmWide);
  Application.Run;
end.
