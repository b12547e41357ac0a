unit TracedMain;

interface

uses
  System.SysUtils, Vcl.Forms, Vcl.StdCtrls, TracedData;

type
  TfrmTraced = class(TForm)
    edtInput: TEdit;
    procedure edtInputChange(Sender: TObject);
  private
    FLast: string;
  end;

var
  frmTraced: TfrmTraced;

implementation

{$R *.dfm}

procedure TfrmTraced.edtInputChange(Sender: TObject);
begin
  FLast := edtInput.Text;
  Remember(FLast);
end;

end.
