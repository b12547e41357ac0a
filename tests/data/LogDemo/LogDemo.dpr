program LogDemo;

uses
  Vcl.Forms,
  CodeSiteLogging,
  MainForm in 'Forms\MainForm.pas' {frmMain},
  LogHelpers in 'Units\LogHelpers.pas',
  LogData in 'Units\LogData.pas' {dmLogData: TDataModule};

{$R *.res}

begin
  Application.Initialize;
  Application.MainFormOnTaskbar := True;
  Application.CreateForm(TfrmMain, frmMain);
  Application.CreateForm(TdmLogData, dmLogData);
  Application.Run;
end.
