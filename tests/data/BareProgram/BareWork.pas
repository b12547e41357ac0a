unit BareWork;

interface

procedure DoWork(const Input: string);

implementation

procedure DoWork(const Input: string);
var
  Words: Integer;
begin
  Words := Length(Input.Split([' ']));
  Writeln(Words);
end;

end.
