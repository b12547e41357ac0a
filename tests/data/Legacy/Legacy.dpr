program Legacy;

uses
  Forms,
  CodeSiteLogging,
  LegacyMain in 'LegacyMain.pas' {frmLegacy};

{$R *.res}

begin
  Application.Initialize;
  Application.CreateForm(TfrmLegacy, frmLegacy);
  Application.Run;
end.
