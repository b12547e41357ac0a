program Tally;

uses
  Vcl.Forms,
  TallyMain in 'TallyMain.pas' {frmTally};

{$R *.res}

begin
  Application.Initialize;
  Application.CreateForm(TfrmTally, frmTally);
  Application.Run;
end.
