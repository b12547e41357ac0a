program Traced;

uses
  Vcl.Forms,
  CodeSiteLogging,
  TracedMain in 'TracedMain.pas' {frmTraced},
  TracedData in 'Units\TracedData.pas';

{$R *.res}

begin
  Application.Initialize;
  Application.CreateForm(TfrmTraced, frmTraced);
  Application.Run;
end.
